#pragma once
// Puts the input state into a runtime: installs it as a service (`runtime.service<InputState>()`)
// and adds a frame-begin hook that calls beginFrame() once per frame, at the frame's first
// phase, so that what the program set between frames (held controls, axes) is what the frame
// sees and "went down this frame" holds for exactly one frame.

namespace sf {

class Runtime;
class InputState;

/// Installs the input state and its hook once; later calls return the same state. Unknown
/// control names and refused virtual registrations are logged as warnings.
InputState& installInput(Runtime& runtime);

}  // namespace sf
