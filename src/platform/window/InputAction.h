#pragma once
// One change of input that a window hands to the runtime between frames, in the terms of a
// scenario's input steps: a control held, released or pressed for one frame, a virtual axis
// set, and pointer gestures on user-interface elements (a click, a drag by an offset in screen
// units, a drop).

#include <string>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace sf {

class SceneObject;
class Runtime;

struct InputAction {
  enum class Kind { Hold, Release, Press, Axis, Click, Drag, Drop };
  Kind kind = Kind::Hold;
  std::string name;  ///< the control (Hold, Release, Press) or the virtual axis (Axis)
  float value = 0.0f;
  Ref<SceneObject> element;  ///< Click, Drag, Drop
  Vec2 offset{0.0f};         ///< Drag: from where the gesture began, screen units (y up)

  /// Hands the action to the runtime's input state or pointer input, as a scenario step would.
  void applyTo(Runtime& runtime) const;
};

}  // namespace sf
