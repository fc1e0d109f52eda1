/*
 * Turns queued gestures into handler calls and button clicks, once per frame. The public calls
 * only append to queue_; deliver, run by the frame-begin hook, first lifts the previous frame's
 * taps and then performs the queue in order. Presses and drags share a list of holds, which
 * remembers where each gesture began, while a tap makes no hold and instead leaves a release for
 * the next deliver. References to elements are resolved again at delivery, since an element may go
 * away while its gesture waits.
 */
#include "platform/ui/PointerInput.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerHandler.h"

namespace sf {

void PointerInput::click(SceneObject& element) {
  queue_.push_back({Kind::Click, &element, Vec2{0.0f}});
}
void PointerInput::press(SceneObject& element, Vec2 offset) {
  queue_.push_back({Kind::Press, &element, offset});
}
void PointerInput::drag(SceneObject& element, Vec2 offset) {
  queue_.push_back({Kind::Drag, &element, offset});
}
void PointerInput::drop(SceneObject& element) {
  queue_.push_back({Kind::Drop, &element, Vec2{0.0f}});
}

Vec2 PointerInput::screenPosition(const SceneObject& element) {
  const Vec3& p = element.localPosition();
  return Vec2{p.x, p.y};
}

bool PointerInput::held(const SceneObject& element) const {
  return std::any_of(holds_.begin(), holds_.end(),
                     [&](const Hold& h) { return h.element.get() == &element; });
}

void PointerInput::deliver() {
  // Holds on elements that have gone are forgotten.
  std::erase_if(holds_, [](const Hold& h) { return !h.element.alive(); });
  // Last frame's taps lift first, so a click queued now on the same element presses anew.
  if (!releases_.empty()) {
    // Swapping empties releases_ before the lifts run, so clicks performed later in this call can
    // add their own lifts for the next frame.
    releasing_.swap(releases_);
    for (const Gesture& g : releasing_) perform(g);
    releasing_.clear();
  }
  if (queue_.empty()) return;
  // Swap, not copy: both vectors keep their capacity, so steady play does not allocate.
  delivering_.swap(queue_);
  for (const Gesture& g : delivering_) perform(g);
  delivering_.clear();
}

void PointerInput::warn(const SceneObject* element, const char* what, const char* why) {
  // A null element stands for a destroyed one: the message says so and the path given to the log
  // stays empty.
  std::string path = element ? element->path() : std::string();
  runtime_.log().warning(
      std::string(what) + " on '" + (element ? path : std::string("(destroyed)")) + "': " + why,
      path);
}

template <class F>
int PointerInput::notify(SceneObject& element, F&& f) {
  int heard = 0;
  const auto& components = element.components();
  for (size_t i = 0; i < components.size(); ++i) {
    Component* c = components[i].get();
    auto* handler = dynamic_cast<PointerHandler*>(c);
    if (!handler || !c->isActiveAndEnabled()) continue;
    // Counted before the guarded call, so a handler that fails still counts as having heard the
    // gesture and brings no "nothing hears" warning.
    ++heard;
    runtime_.guard(c, [&] { f(*handler); });
  }
  return heard;
}

PointerInput::Hold* PointerInput::findHold(const SceneObject& element) {
  for (Hold& h : holds_)
    if (h.element.get() == &element) return &h;
  return nullptr;
}

PointerInput::Hold& PointerInput::beginHold(SceneObject& element, Vec2 offset) {
  Vec2 origin = screenPosition(element);
  // The origin is the element's own position without the offset: an element at (100, 50) pressed
  // with offset (5, 0) has origin (100, 50) and last (105, 50). Later drags measure from that
  // origin.
  holds_.push_back({&element, origin, origin + offset});
  Vec2 at = holds_.back().last;
  notify(element, [at](PointerHandler& p) { p.onPointerDown(at); });
  // Handlers can only queue gestures, so the hold is still the last one.
  return holds_.back();
}

void PointerInput::perform(const Gesture& g) {
  // Indexed by Kind, so the order must match the enum; the last entry is for ClickRelease.
  static const char* const names[] = {"click", "press", "drag", "drop", "click"};
  const char* what = names[static_cast<int>(g.kind)];
  SceneObject* element = g.element.get();
  if (g.kind == Kind::ClickRelease) {
    // The finger lifts from an element that went away or was hidden by its own tap: nobody
    // is left to hear it, and that is no fault.
    if (element && element->activeInHierarchy()) {
      Vec2 at = screenPosition(*element);
      notify(*element, [at](PointerHandler& p) { p.onPointerUp(at); });
    }
    return;
  }
  if (!element) return warn(nullptr, what, "the element has been destroyed");
  if (!element->activeInHierarchy()) {
    // A drop on a hidden element still ends its hold, without onPointerUp, so that the element can
    // be pressed again once shown.
    if (g.kind == Kind::Drop)
      std::erase_if(holds_, [element](const Hold& x) { return x.element.get() == element; });
    return warn(element, what, "the element is inactive");
  }
  switch (g.kind) {
    case Kind::Click: {
      Vec2 at = screenPosition(*element);
      int heard = notify(*element, [at](PointerHandler& p) { p.onPointerDown(at); });
      Button* button = element->getComponent<Button>();
      bool clicked = button && button->click();
      // Only a tap that a handler heard needs a lift; a plain button is finished once its
      // listeners have run.
      if (heard > 0) releases_.push_back({Kind::ClickRelease, element, Vec2{0.0f}});
      if (!clicked && heard == 0) {
        const SceneObject* overlay = button ? button->blockedBy.get() : nullptr;
        if (overlay && overlay->activeInHierarchy())
          warn(element, what, "the overlay over the button takes the click");
        else
          warn(element, what,
               button ? "the button cannot be clicked (disabled or not interactable)"
                      : "nothing there hears a click");
      }
      return;
    }
    case Kind::Press: {
      if (findHold(*element)) return warn(element, what, "a pointer is already down on it");
      beginHold(*element, g.offset);
      return;
    }
    case Kind::Drag: {
      Hold* h = findHold(*element);
      // The implied press tells handlers onPointerDown at the element's position before the onDrag
      // below, in the same frame.
      if (!h) h = &beginHold(*element, Vec2{0.0f});
      // Offsets are measured from the origin and do not add up: drags of 10 and then 15 leave the
      // pointer 15 away, not 25.
      h->last = h->origin + g.offset;
      Vec2 at = h->last;
      if (notify(*element, [at](PointerHandler& p) { p.onDrag(at); }) == 0)
        warn(element, what, "nothing there hears a drag");
      return;
    }
    case Kind::ClickRelease:
      return;
    case Kind::Drop: {
      Hold* h = findHold(*element);
      if (!h) return warn(element, what, "no pointer is down on it");
      // Copied first, because erasing the hold invalidates h. The hold goes before the handlers
      // run, so held() is already false inside onPointerUp.
      Vec2 at = h->last;
      std::erase_if(holds_, [element](const Hold& x) { return x.element.get() == element; });
      notify(*element, [at](PointerHandler& p) { p.onPointerUp(at); });
      return;
    }
  }
}

PointerInput& installPointerInput(Runtime& runtime) {
  // Returning early keeps a second call from adding another hook, which would call deliver twice a
  // frame.
  if (PointerInput* p = runtime.findService<PointerInput>()) return *p;
  runtime.install(std::make_shared<PointerInput>(runtime));
  runtime.addFrameBeginHook([](Runtime& rt) {
    if (PointerInput* p = rt.findService<PointerInput>()) p->deliver();
  });
  return *runtime.findService<PointerInput>();
}

}  // namespace sf
