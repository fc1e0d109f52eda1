#pragma once
// Turns a window's SDL events into the runtime's input, with the control names of the game's
// bindings (see ControlNames):
// - keys by their position (scan codes) as "A", "Alpha1", "Escape", "LeftShift" ...;
// - mouse buttons as "Mouse0" (left), "Mouse1" (right), "Mouse2" (middle), except that the
//   left button (and a touch, which SDL delivers as the mouse) acts as one finger on the user
//   interface: on a button it clicks when let go over the same button; an element whose
//   components hear pointer gestures (an on-screen stick, a touch button) is pressed as the
//   finger goes down (a drag by nothing), dragged as it moves and dropped as it is let go, a
//   frame later when it was let go before the press reached the game;
// - gamepad buttons through SDL's game controller as "GamepadA", "LB", "Start" ...; the
//   triggers as "LT" and "RT", held from half way; the sticks as the virtual axes
//   "Horizontal" and "Vertical" (left) and "RightStickX" and "RightStickY" (right), which a
//   scenario's `axis` step sets as well, so a recording replays them.
// Events are gathered between frames and handed over at once (`takeActions`): a key that
// went down and up before the frame is pressed for that one frame, so a quick tap is never
// lost. Window keys (F1 the debug overlay, F2 the map view) and closing the window are
// flags for the program and never reach the game.

#include <vector>

#include "platform/render/DrawList.h"
#include "platform/window/InputAction.h"

union SDL_Event;

namespace sf {

class EventInput {
 public:
  EventInput();

  /// Takes one event; `shown` is the draw list on screen, whose targets the pointer reaches.
  void handle(const SDL_Event& event, const DrawList& shown);
  /// The actions gathered since the last call, in order; the caller applies them.
  std::vector<InputAction>& takeActions();

  bool quitRequested = false;
  int debugToggles = 0;  ///< F1 presses since the program last looked
  int mapToggles = 0;    ///< F2 presses

  /// The control name of an SDL scan code (empty for keys the game has no name for).
  static const char* keyName(int scancode);

 private:
  void control(const char* name, bool down);
  void axis(const char* name, float value);
  void pointerDown(Vec2 at, const DrawList& shown);
  void pointerMove(Vec2 at, const DrawList& shown);
  void pointerUp(Vec2 at, const DrawList& shown);

  std::vector<InputAction> actions_, handed_;
  std::vector<InputAction> deferred_;  // drops that wait for the frame after their press
  struct Pointer {
    bool down = false;
    bool onElement = false;  // went down on a target
    bool button = false;
    bool dragged = false;
    Ref<SceneObject> element;
    Vec2 from{0.0f};
    float scale = 1.0f;
  } pointer_;
  bool leftTrigger_ = false, rightTrigger_ = false;
};

/// A number as a short decimal text and back, so that what a window applies equals what a
/// recording of it replays: `quantize(v, 2)` is the float the text "0.37" reads as.
float quantize(float value, int decimals);

}  // namespace sf
