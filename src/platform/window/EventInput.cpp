/*
 * Translates SDL events into named input actions that the game takes in one batch per frame.
 * handle sorts each event: keys, mouse buttons and pads go to control or axis, while the left
 * mouse button and fingers become pointers that act on whatever the DrawList shows under them.
 * Several events between two frames are merged, so a batch holds one value per axis and quick taps
 * are not lost. Relative motion gathers in look_ and becomes axis actions only in takeActions,
 * which also holds back drops that would arrive together with their own press.
 */
#include "platform/window/EventInput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace sf {

namespace {

// Stick values under this size count as zero. Values above it are not rescaled, so the output
// steps from 0 straight to about 0.15.
constexpr float kStickDeadZone = 0.15f;

// Returns null for a button without a name, which handle then ignores.
const char* buttonName(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return "GamepadA";
    case SDL_CONTROLLER_BUTTON_B:
      return "GamepadB";
    case SDL_CONTROLLER_BUTTON_X:
      return "GamepadX";
    case SDL_CONTROLLER_BUTTON_Y:
      return "GamepadY";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return "LB";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return "RB";
    case SDL_CONTROLLER_BUTTON_START:
      return "Start";
    case SDL_CONTROLLER_BUTTON_BACK:
      return "Back";
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      return "LeftStickClick";
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      return "RightStickClick";
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return "DPadUp";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return "DPadDown";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return "DPadLeft";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return "DPadRight";
    default:
      return nullptr;
  }
}

// The names do not follow SDL's numbering: SDL counts the middle button before the right, while
// here the right is Mouse1 and the middle Mouse2.
const char* mouseName(int button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return "Mouse0";
    case SDL_BUTTON_RIGHT:
      return "Mouse1";
    case SDL_BUTTON_MIDDLE:
      return "Mouse2";
    case SDL_BUTTON_X1:
      return "Mouse3";
    case SDL_BUTTON_X2:
      return "Mouse4";
    default:
      return nullptr;
  }
}

}  // namespace

// Rounds by printing and reading back, so the result is exactly the float that its decimal text
// gives: 0.456 with 2 decimals becomes "0.46" and then 0.46f. A small negative value can come back
// as -0.
float quantize(float value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
  return static_cast<float>(std::strtod(text, nullptr));
}

// Unlike the button tables, an unknown key gives an empty string and not null, so callers can
// compare or test the result directly.
const char* EventInput::keyName(int scancode) {
  static const char* letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                  "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
  // SDL's scancodes run 1 to 9 and then 0, on the main row and on the keypad alike, so zero comes
  // last in both tables.
  static const char* digits[] = {"Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5",
                                 "Alpha6", "Alpha7", "Alpha8", "Alpha9", "Alpha0"};
  static const char* keypad[] = {"Keypad1", "Keypad2", "Keypad3", "Keypad4", "Keypad5",
                                 "Keypad6", "Keypad7", "Keypad8", "Keypad9", "Keypad0"};
  static const char* functions[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                    "F7", "F8", "F9", "F10", "F11", "F12"};
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return letters[scancode - SDL_SCANCODE_A];
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0)
    return digits[scancode - SDL_SCANCODE_1];
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0)
    return keypad[scancode - SDL_SCANCODE_KP_1];
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
    return functions[scancode - SDL_SCANCODE_F1];
  switch (scancode) {
    case SDL_SCANCODE_ESCAPE:
      return "Escape";
    case SDL_SCANCODE_AC_BACK:
      return "Escape";  // a phone's back key
    case SDL_SCANCODE_TAB:
      return "Tab";
    case SDL_SCANCODE_SPACE:
      return "Space";
    case SDL_SCANCODE_RETURN:
      return "Return";
    case SDL_SCANCODE_BACKSPACE:
      return "Backspace";
    case SDL_SCANCODE_DELETE:
      return "Delete";
    case SDL_SCANCODE_INSERT:
      return "Insert";
    case SDL_SCANCODE_HOME:
      return "Home";
    case SDL_SCANCODE_END:
      return "End";
    case SDL_SCANCODE_PAGEUP:
      return "PageUp";
    case SDL_SCANCODE_PAGEDOWN:
      return "PageDown";
    case SDL_SCANCODE_LSHIFT:
      return "LeftShift";
    case SDL_SCANCODE_RSHIFT:
      return "RightShift";
    case SDL_SCANCODE_LCTRL:
      return "LeftControl";
    case SDL_SCANCODE_RCTRL:
      return "RightControl";
    case SDL_SCANCODE_LALT:
      return "LeftAlt";
    case SDL_SCANCODE_RALT:
      return "RightAlt";
    case SDL_SCANCODE_UP:
      return "UpArrow";
    case SDL_SCANCODE_DOWN:
      return "DownArrow";
    case SDL_SCANCODE_LEFT:
      return "LeftArrow";
    case SDL_SCANCODE_RIGHT:
      return "RightArrow";
    case SDL_SCANCODE_CAPSLOCK:
      return "CapsLock";
    case SDL_SCANCODE_KP_ENTER:
      return "KeypadEnter";
    case SDL_SCANCODE_MINUS:
      return "Minus";
    case SDL_SCANCODE_EQUALS:
      return "Equals";
    case SDL_SCANCODE_LEFTBRACKET:
      return "LeftBracket";
    case SDL_SCANCODE_RIGHTBRACKET:
      return "RightBracket";
    case SDL_SCANCODE_SEMICOLON:
      return "Semicolon";
    case SDL_SCANCODE_APOSTROPHE:
      return "Quote";
    case SDL_SCANCODE_GRAVE:
      return "BackQuote";
    case SDL_SCANCODE_COMMA:
      return "Comma";
    case SDL_SCANCODE_PERIOD:
      return "Period";
    case SDL_SCANCODE_SLASH:
      return "Slash";
    case SDL_SCANCODE_BACKSLASH:
      return "Backslash";
    default:
      return "";
  }
}

// takeActions swaps these vectors among themselves, so the storage reserved here goes round
// between them instead of being allocated each frame.
EventInput::EventInput() {
  actions_.reserve(64);
  handed_.reserve(64);
  deferred_.reserve(8);
}

std::vector<InputAction>& EventInput::takeActions() {
  // Comes first, so that the motion gathered since the last call belongs to this batch.
  flushLook();
  handed_.clear();
  // The returned list stays as it is until the next takeActions, which clears it; events handled
  // meanwhile go to actions_.
  handed_.swap(actions_);
  actions_.swap(deferred_);  // what waited for this frame goes to the next
  return handed_;
}

// Records a press or release by name. Down and up within one batch leave a single Press; an up
// whose down went out in an earlier batch becomes a Release.
void EventInput::control(const char* name, bool down) {
  if (!down) {
    // Down and up before the frame: one frame's press, so the frame sees it.
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
      // Only the newest action of this name counts. If it is already a Press or Release, the
      // search stops and a Release is appended, so an older Hold is never altered.
      if (it->name != name) continue;
      if (it->kind == InputAction::Kind::Hold) {
        it->kind = InputAction::Kind::Press;
        return;
      }
      break;
    }
  }
  InputAction a;
  a.kind = down ? InputAction::Kind::Hold : InputAction::Kind::Release;
  a.name = name;
  actions_.push_back(std::move(a));
}

void EventInput::axis(const char* name, float value) {
  // A stick at 0.1 gives 0, and one at 0.456 gives 0.46.
  value = std::abs(value) < kStickDeadZone ? 0.0f : quantize(value, 2);
  // Only the last value before the frame counts.
  for (auto& a : actions_)
    if (a.kind == InputAction::Kind::Axis && a.name == name) {
      // Overwritten in place, so the axis keeps its first position among the batch's actions.
      a.value = value;
      return;
    }
  InputAction a;
  a.kind = InputAction::Kind::Axis;
  a.name = name;
  a.value = value;
  actions_.push_back(std::move(a));
}

// Adds relative mouse motion, in reference units so that turning does not depend on the window's
// size: 30 pixels at a scale of 1.5 add 20. Does nothing when the shown view does not take
// looking.
void EventInput::look(Vec2 pixels, const DrawList& shown) {
  if (!shown.look) return;
  const float scale = shown.uiScale > 0.0f ? shown.uiScale : 1.0f;
  look_ += pixels / scale;
}

void EventInput::flushLook() {
  // The frame's motion as a rate, as a stick would give it: right and up are positive.
  // (+ 0 makes a -0 plain 0, as a recording writes it.)
  const float x = quantize(std::clamp(look_.x * kLookPerUnit, -1.0f, 1.0f), 2) + 0.0f;
  const float y = quantize(std::clamp(-look_.y * kLookPerUnit, -1.0f, 1.0f), 2) + 0.0f;
  // Cleared in any case: motion beyond the clamp, or too small to survive the rounding, is not
  // carried into the next frame.
  look_ = Vec2{0.0f};
  const bool moved = x != 0.0f || y != 0.0f;
  // One pair of zeros follows the last motion, since an axis would otherwise keep its last value.
  // Motion, rest, rest gives the values, then zeros, then nothing.
  if (!moved && !looking_) return;
  looking_ = moved;
  for (const char* name : {"Mouse X", "Mouse Y"}) {
    InputAction a;
    a.kind = InputAction::Kind::Axis;
    a.name = name;
    // Character 6 of "Mouse X" and "Mouse Y" is the axis letter.
    a.value = name[6] == 'X' ? x : y;
    actions_.push_back(std::move(a));
  }
}

// Switches between a captured mouse, which only looks, and a free one, which points at the
// interface. Setting the present state again does nothing.
void EventInput::setCaptured(bool on) {
  if (captured_ == on) return;
  captured_ = on;
  // The pointer leaves the interface: whatever it held there is let go.
  if (Pointer* p = findPointer(kMouse)) pointerUp(kMouse, p->last, DrawList{});
}

EventInput::Pointer* EventInput::findPointer(std::int64_t id) {
  for (Pointer& p : pointers_)
    if (p.down && p.id == id) return &p;
  return nullptr;
}

// Starts a gesture and settles what it is for its whole life: a hold on an element, a button
// waiting for its click, a finger that looks, or the mouse button itself. pointerMove and
// pointerUp only follow the flags set here.
void EventInput::pointerDown(std::int64_t id, Vec2 at, const DrawList& shown) {
  if (findPointer(id)) pointerUp(id, at, shown);  // a lost up: the old gesture ends first
  Pointer* slot = nullptr;
  for (Pointer& p : pointers_)
    if (!p.down) {
      slot = &p;
      break;
    }
  // A finger without a slot is ignored to its end, because its moves and its up find no pointer
  // either.
  if (!slot) return;  // more fingers than anyone has
  Pointer& p = *slot;
  p = Pointer{};
  p.id = id;
  p.down = true;
  p.from = p.last = at;
  // Kept with the pointer, so one gesture is measured at one scale even if the window is resized
  // during it.
  p.scale = shown.uiScale > 0.0f ? shown.uiScale : 1.0f;
  if (const UiTarget* t = shown.targetAt(at)) {
    // The slot stays in use with no flags set, so moving and lifting do nothing further.
    if (!t->object) return;  // a panel: it takes the touch, nothing under it hears it
    p.onElement = true;
    p.button = t->button;
    p.element = t->object;
    // An element that hears gestures (a stick, a touch button) is held from the moment the
    // finger goes down: a drag by nothing presses it where it is.
    if (!t->button) drag(p, at);
    return;
  }
  // A finger on the open view never becomes Mouse0: it looks around, or does nothing when the view
  // does not take looking.
  if (id != kMouse) {
    p.looks = shown.look;
    return;
  }
  if (shown.look) {
    // A click on the view takes the pointer for looking; the click itself is only that.
    p = Pointer{};
    setCaptured(true);
    // The button is still down here. Its up arrives while the mouse is captured and would be
    // recorded as a Mouse0 release with no press before it.
    swallowLeftUp_ = true;
    return;
  }
  p.holdsButton = true;
  control("Mouse0", true);
}

// Records how far the pointer has gone since it went down. At a scale of 2, moving from (100, 300)
// to (150, 260) gives the offset (25, 20).
void EventInput::drag(Pointer& p, Vec2 at) {
  SceneObject* element = p.element.get();
  if (!element) return;
  // Screen units, y up, from where the finger went down.
  Vec2 offset{quantize((at.x - p.from.x) / p.scale, 1), quantize((p.from.y - at.y) / p.scale, 1)};
  // The motions of one pointer before a frame make one drag.
  for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
    // Looks for this element's newest action. A Drag there is updated; anything else, such as a
    // Drop, ends the search, so a new gesture in the same batch does not rewrite the one before
    // it.
    if (it->element.get() != element) continue;
    if (it->kind == InputAction::Kind::Drag) {
      it->offset = offset;
      return;
    }
    break;
  }
  InputAction a;
  a.kind = InputAction::Kind::Drag;
  a.element = element;
  a.offset = offset;
  actions_.push_back(std::move(a));
}

void EventInput::pointerMove(std::int64_t id, Vec2 at) {
  Pointer* p = findPointer(id);
  if (!p) return;
  // Adds the step since the last event, not the distance from the start, so last must be updated
  // after this line.
  if (p->looks) look_ += (at - p->last) / p->scale;
  p->last = at;
  if (p->onElement && !p->button) drag(*p, at);
}

void EventInput::pointerUp(std::int64_t id, Vec2 at, const DrawList& shown) {
  Pointer* found = findPointer(id);
  if (!found) return;
  // Works on a copy, so the slot is free again whichever way the gesture ends below.
  Pointer p = *found;
  *found = Pointer{};
  if (p.holdsButton) control("Mouse0", false);
  if (!p.onElement) return;
  SceneObject* element = p.element.get();
  // The element was destroyed while held: there is nothing left to drop or click.
  if (!element) return;
  InputAction a;
  a.element = element;
  if (!p.button) {
    a.kind = InputAction::Kind::Drop;
    // Let go before the frame that presses it: the drop waits a frame, so the press is seen.
    bool pressedThisFrame = false;
    // Any drag of the element in this batch defers the drop, including the last motion of a long
    // hold. The drop then opens the next batch.
    for (const InputAction& b : actions_)
      if (b.kind == InputAction::Kind::Drag && b.element.get() == element) pressedThisFrame = true;
    (pressedThisFrame ? deferred_ : actions_).push_back(std::move(a));
    return;
  }
  // A button clicks when the finger comes up over it.
  const UiTarget* over = shown.targetAt(at);
  // Sliding off a button before lifting cancels the click; coming back over it before lifting
  // still clicks.
  if (!over || over->object != element) return;
  a.kind = InputAction::Kind::Click;
  actions_.push_back(std::move(a));
}

// Takes one SDL event. `shown` is the picture the user was looking at, which decides what lies
// under a pointer and how its pixels scale.
void EventInput::handle(const SDL_Event& e, const DrawList& shown) {
  switch (e.type) {
    case SDL_QUIT:
      quitRequested = true;
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Key repeats are dropped, so a key held down gives one Hold until it is released.
      if (e.key.repeat) return;
      if (e.key.keysym.scancode == SDL_SCANCODE_F1) {
        // Adds 1 on the way down and 0 on the way up. F1 and F2 are used up here and never reach
        // the game as keys.
        debugToggles += e.type == SDL_KEYDOWN;
        return;
      }
      if (e.key.keysym.scancode == SDL_SCANCODE_F2) {
        mapToggles += e.type == SDL_KEYDOWN;
        return;
      }
      const char* name = keyName(e.key.keysym.scancode);
      // The back key first lets go of a captured pointer; only the next one reaches the game.
      if (captured_ && std::string_view(name) == "Escape") {
        // The release is captured_'s last effect on this key: by the time the up arrives captured_
        // is false, so the flag is what keeps that up from being recorded as a release.
        if (e.type == SDL_KEYDOWN) setCaptured(false), swallowBackUp_ = true;
        return;
      }
      if (swallowBackUp_ && e.type == SDL_KEYUP && std::string_view(name) == "Escape") {
        swallowBackUp_ = false;
        return;
      }
      if (*name) control(name, e.type == SDL_KEYDOWN);
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return;  // made up from a finger
      Vec2 at{static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      // Must be tested before the captured_ branches below, which would pass this up on to control
      // or pointerUp.
      if (e.button.button == SDL_BUTTON_LEFT && !down && swallowLeftUp_) {
        swallowLeftUp_ = false;  // the end of the click that captured the pointer
        return;
      }
      // The free left button works as a pointer and becomes Mouse0 only off the interface. While
      // captured, it goes by name like the other buttons.
      if (e.button.button == SDL_BUTTON_LEFT && !captured_) {
        if (down)
          pointerDown(kMouse, at, shown);
        else
          pointerUp(kMouse, at, shown);
      } else if (const char* name = mouseName(e.button.button)) {
        if (e.button.button == SDL_BUTTON_RIGHT) rightButton_ = down;
        control(name, down);
      }
      return;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      // Holding the right button looks around without capturing, and the free pointer keeps moving
      // as well.
      if (captured_ || rightButton_)
        look(Vec2{static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)}, shown);
      if (!captured_)
        pointerMove(kMouse, Vec2{static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
      return;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // made up from the mouse
      // Fingers come in fractions of the window; the pointer works in its pixels (to a
      // hundredth, so that a finger lands on the pixel the mouse would).
      Vec2 at{std::round(e.tfinger.x * static_cast<float>(shown.width) * 100.0f) / 100.0f,
              std::round(e.tfinger.y * static_cast<float>(shown.height) * 100.0f) / 100.0f};
      const std::int64_t id = e.tfinger.fingerId;
      if (e.type == SDL_FINGERDOWN)
        pointerDown(id, at, shown);
      else if (e.type == SDL_FINGERMOTION)
        pointerMove(id, at);
      else
        pointerUp(id, at, shown);
      return;
    }
    case SDL_WINDOWEVENT:
      // Another window has the focus now, so the mouse is given back.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) setCaptured(false);
      return;
    case SDL_CONTROLLERDEVICEADDED:
      // SDL sends button and axis events only for controllers that have been opened.
      SDL_GameControllerOpen(e.cdevice.which);
      return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const char* name = buttonName(e.cbutton.button))
        control(name, e.type == SDL_CONTROLLERBUTTONDOWN);
      return;
    case SDL_CONTROLLERAXISMOTION: {
      // The lowest raw value, -32768, lands just past -1, and axis rounds it to -1.
      float v = static_cast<float>(e.caxis.value) / 32767.0f;
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
          axis("Horizontal", v);
          return;
        case SDL_CONTROLLER_AXIS_LEFTY:
          axis("Vertical", -v);  // SDL's y runs down; the game's up
          return;
        case SDL_CONTROLLER_AXIS_RIGHTX:
          axis("RightStickX", v);
          return;
        case SDL_CONTROLLER_AXIS_RIGHTY:
          axis("RightStickY", -v);
          return;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
          bool left = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT;
          bool& held = left ? leftTrigger_ : rightTrigger_;
          // A trigger acts as a button at half its travel: 16384 gives just over 0.5 and counts as
          // down, 16383 does not.
          bool now = v >= 0.5f;
          // Triggers report every small movement, so only a change of state is recorded.
          if (now != held) control(left ? "LT" : "RT", now);
          held = now;
          return;
        }
        default:
          return;
      }
    }
    default:
      return;
  }
}

}  // namespace sf
