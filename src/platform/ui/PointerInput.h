#pragma once
// Pointer input on the user interface, as a touch delivers it. The program (a scenario's
// `click`, `drag` and `drop`, or a window) queues gestures between frames; they reach the
// interface during the next frame, at its first phase, in the order they were queued
// (frame-begin hooks run in install order: install the input state first, so handlers read
// the frame's input). Install it with installPointerInput(runtime); it is a
// runtime service (`runtime.service<PointerInput>()` once installed).
//
// Screen units: an element's screen position is its object's local x and y. Positions given
// to PointerHandler are that position plus an offset.
//
//   click(e)          a tap at e's position: the button of e runs its onClick listeners when
//                     it can be clicked (Button::clickable), and e's handlers hear
//                     onPointerDown in that frame and onPointerUp at the start of the next,
//                     as a finger's tap lasts a frame (an on-screen touch button is held for
//                     one frame, so the game sees it pressed). A click that nothing hears (no
//                     clickable button, no handler; an inactive element) is a warning.
//   press(e, offset)  the pointer goes down on e at its position + offset; e's handlers hear
//                     onPointerDown. The position of e at this moment is the gesture's origin.
//   drag(e, offset)   the pointer, held on e, moves to origin + offset; e's handlers hear
//                     onDrag. Without an earlier press on e, the drag first presses at e's
//                     position (onPointerDown there), which becomes the origin. Later drags
//                     keep that origin, even when the element itself moves (a stick's knob).
//   drop(e)           the pointer held on e is let go where it last was; e's handlers hear
//                     onPointerUp. A drop on an element that no pointer holds is a warning.
// Handlers are the active, enabled components of the element that implement PointerHandler;
// each call is guarded (a failure is logged, the others still hear it). A gesture on an
// element that has been destroyed or is inactive is a warning and reaches nobody; a pointer
// held on an element that goes away is simply forgotten.

#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace sf {

class SceneObject;
class Runtime;

class PointerInput {
 public:
  explicit PointerInput(Runtime& runtime) : runtime_(runtime) {}

  void click(SceneObject& element);
  void press(SceneObject& element, Vec2 offset = Vec2{0.0f});
  /// `offset` in screen units from where the gesture began.
  void drag(SceneObject& element, Vec2 offset);
  void drop(SceneObject& element);

  /// Delivers the queued gestures (the frame-begin hook calls it).
  void deliver();
  /// Gestures waiting for the next frame.
  size_t queued() const { return queue_.size(); }
  /// Whether a pointer is held down on `element`.
  bool held(const SceneObject& element) const;

  /// The screen position of an element: its local x, y.
  static Vec2 screenPosition(const SceneObject& element);

 private:
  enum class Kind { Click, Press, Drag, Drop, ClickRelease };
  struct Gesture {
    Kind kind;
    Ref<SceneObject> element;
    Vec2 offset;
  };
  struct Hold {
    Ref<SceneObject> element;
    Vec2 origin;  // screen position of the element when the pointer went down
    Vec2 last;    // where the pointer is now
  };

  void perform(const Gesture& g);
  Hold* findHold(const SceneObject& element);
  Hold& beginHold(SceneObject& element, Vec2 offset);
  /// Calls `f(handler)` on each handler of `element`; returns how many heard it.
  template <class F>
  int notify(SceneObject& element, F&& f);
  void warn(const SceneObject* element, const char* what, const char* why);

  Runtime& runtime_;
  std::vector<Gesture> queue_;
  std::vector<Gesture> delivering_;  // the queue being delivered: gestures queued meanwhile wait
  std::vector<Gesture> releases_;    // the lifts of last frame's clicks, delivered first
  std::vector<Gesture> releasing_;
  std::vector<Hold> holds_;
};

/// Installs PointerInput in `runtime` with its frame-begin hook, once; later calls return the
/// same service.
PointerInput& installPointerInput(Runtime& runtime);

}  // namespace sf
