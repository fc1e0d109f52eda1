#pragma once
// Turns a window's SDL events into the runtime's input, with the control names of the game's
// bindings (see ControlNames):
// - keys by their position (scan codes) as "A", "Alpha1", "Escape", "LeftShift" ...;
// - mouse buttons as "Mouse0" (left), "Mouse1" (right), "Mouse2" (middle), except that the
//   left button acts as a finger on the user interface;
// - pointers: the mouse's left button and every finger on a touch screen (SDL's finger
//   events, in the same pixels as the mouse) are pointers of their own, so one finger can
//   hold the stick while another holds Aim and taps Fire. On a button a pointer clicks when
//   let go over the same button; an element whose components hear pointer gestures (an
//   on-screen stick, a touch button) is pressed as the pointer goes down (a drag by nothing),
//   dragged as it moves and dropped as it is let go, a frame later when it was let go before
//   the press reached the game. The mouse events SDL makes up from touches are ignored (the
//   fingers are already there), as are touch events it makes up from the mouse;
// - looking: where the draw list says the view can be turned (`DrawList::look`), moving the
//   mouse with its right button held, or after a left click off the interface that captures
//   the pointer (the back key lets it go again), and dragging a finger that went down on no
//   element, turn the camera through the virtual axes "Mouse X" and "Mouse Y": each frame
//   they are set from the motion since the last frame, and back to 0 once it stops;
// - gamepad buttons through SDL's game controller as "GamepadA", "LB", "Start" ...; the
//   triggers as "LT" and "RT", held from half way; the sticks as the virtual axes
//   "Horizontal" and "Vertical" (left) and "RightStickX" and "RightStickY" (right), which a
//   scenario's `axis` step sets as well, so a recording replays them.
// Events are gathered between frames and handed over at once (`takeActions`): a key that
// went down and up before the frame is pressed for that one frame, so a quick tap is never
// lost. Window keys (F1 the debug overlay, F2 the map view) and closing the window are
// flags for the program and never reach the game.

#include <array>
#include <cstdint>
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

  /// Whether the mouse pointer is captured for looking (the window hides it and reports
  /// relative motion while it is).
  bool pointerCaptured() const { return captured_; }

  /// The control name of an SDL scan code (empty for keys the game has no name for).
  static const char* keyName(int scancode);

  /// Camera axis units per screen unit (reference pixel) of pointer motion.
  static constexpr float kLookPerUnit = 0.08f;

 private:
  struct Pointer {
    std::int64_t id = 0;  // the finger's id; kMouse for the mouse
    bool down = false;
    bool onElement = false;  // went down on a target
    bool button = false;
    bool looks = false;        // a finger on no element: it turns the camera
    bool holdsButton = false;  // the mouse off the interface: it holds "Mouse0"
    Ref<SceneObject> element;
    Vec2 from{0.0f}, last{0.0f};
    float scale = 1.0f;
  };
  static constexpr std::int64_t kMouse = INT64_MIN;
  static constexpr size_t kMaxPointers = 10;

  void control(const char* name, bool down);
  void axis(const char* name, float value);
  void pointerDown(std::int64_t id, Vec2 at, const DrawList& shown);
  void pointerMove(std::int64_t id, Vec2 at);
  void pointerUp(std::int64_t id, Vec2 at, const DrawList& shown);
  void drag(Pointer& p, Vec2 at);
  void look(Vec2 pixels, const DrawList& shown);
  void setCaptured(bool on);
  Pointer* findPointer(std::int64_t id);
  void flushLook();

  std::vector<InputAction> actions_, handed_;
  std::vector<InputAction> deferred_;  // drops that wait for the frame after their press
  std::array<Pointer, kMaxPointers> pointers_{};
  bool leftTrigger_ = false, rightTrigger_ = false;
  bool rightButton_ = false;  // the mouse's right button is held
  bool captured_ = false;
  bool swallowBackUp_ = false;
  bool swallowLeftUp_ = false;  // the release of the click that captured the pointer  // the back
                                // key's release after it let go of the pointer
  Vec2 look_{0.0f};             // look motion since the last frame, screen units
  bool looking_ = false;        // the look axes were last set to something other than 0
};

/// A number as a short decimal text and back, so that what a window applies equals what a
/// recording of it replays: `quantize(v, 2)` is the float the text "0.37" reads as.
float quantize(float value, int decimals);

}  // namespace sf
