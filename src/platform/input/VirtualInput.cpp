/*
 * Keeps one table of named axes and one of named buttons, which the setters write and the queries
 * read. An axis write lands directly in the value that axis() returns. A button write goes to
 * `pending`, and beginFrame() moves it into `held` while keeping the old state in `wasHeld`, so
 * buttonDown() and buttonUp() just compare those two. Button queries therefore rely on
 * beginFrame() running once per frame, before the frame reads them.
 */
#include "platform/input/VirtualInput.h"

namespace sf {

VirtualInput::VirtualInput(Report report) : report_(std::move(report)) {}

VirtualInput::Axis& VirtualInput::axisEntry(std::string_view name) {
  auto it = axes_.find(name);
  // A string is built for a new name only; the lookup uses the view itself. The returned reference
  // survives later insertions, because an unordered_map does not move its elements, but not the
  // erasure of this entry.
  if (it == axes_.end()) it = axes_.emplace(std::string(name), Axis{}).first;
  return it->second;
}

VirtualInput::Button& VirtualInput::buttonEntry(std::string_view name) {
  auto it = buttons_.find(name);
  if (it == buttons_.end()) it = buttons_.emplace(std::string(name), Button{}).first;
  return it->second;
}

const VirtualInput::Button* VirtualInput::findButton(std::string_view name) const {
  const auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : &it->second;
}

bool VirtualInput::registerAxis(std::string_view name) {
  Axis& a = axisEntry(name);
  if (a.registered) {
    if (report_) report_("virtual input: axis '" + std::string(name) + "' is already registered");
    return false;
  }
  a.registered = true;
  return true;
}

void VirtualInput::unregisterAxis(std::string_view name) {
  if (const auto it = axes_.find(name); it != axes_.end()) axes_.erase(it);
}

bool VirtualInput::axisRegistered(std::string_view name) const {
  const auto it = axes_.find(name);
  return it != axes_.end() && it->second.registered;
}

bool VirtualInput::hasAxis(std::string_view name) const { return axes_.find(name) != axes_.end(); }

void VirtualInput::setAxis(std::string_view name, float value) { axisEntry(name).value = value; }

float VirtualInput::axis(std::string_view name) const {
  const auto it = axes_.find(name);
  return it == axes_.end() ? 0.0f : it->second.value;
}

bool VirtualInput::registerButton(std::string_view name) {
  Button& b = buttonEntry(name);
  if (b.registered) {
    if (report_) report_("virtual input: button '" + std::string(name) + "' is already registered");
    return false;
  }
  b.registered = true;
  return true;
}

void VirtualInput::unregisterButton(std::string_view name) {
  if (const auto it = buttons_.find(name); it != buttons_.end()) buttons_.erase(it);
}

bool VirtualInput::buttonRegistered(std::string_view name) const {
  const Button* b = findButton(name);
  return b && b->registered;
}

void VirtualInput::setButton(std::string_view name, bool held) {
  Button& b = buttonEntry(name);
  b.pending = held;
  // Cancels a one-frame press still waiting for beginFrame(), which would otherwise release a
  // button that is now meant to stay held.
  b.releaseAfter = false;
}

void VirtualInput::pressButtonForOneFrame(std::string_view name) {
  Button& b = buttonEntry(name);
  b.pending = true;
  b.releaseAfter = true;
}

bool VirtualInput::buttonHeld(std::string_view name) const {
  const Button* b = findButton(name);
  return b && b->held;
}

bool VirtualInput::buttonDown(std::string_view name) const {
  const Button* b = findButton(name);
  return b && b->held && !b->wasHeld;
}

bool VirtualInput::buttonUp(std::string_view name) const {
  const Button* b = findButton(name);
  return b && !b->held && b->wasHeld;
}

void VirtualInput::beginFrame() {
  for (auto& [name, b] : buttons_) {
    // `held` must be saved before it is overwritten, or no edge would show. A one-frame press
    // gives held/wasHeld true/false in the first frame and false/true in the next, so buttonDown()
    // and then buttonUp() are each true once.
    b.wasHeld = b.held;
    b.held = b.pending;
    if (b.releaseAfter) {
      b.pending = false;
      b.releaseAfter = false;
    }
  }
}

}  // namespace sf
