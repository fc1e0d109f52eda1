#include "platform/core/HandleRegistry.h"

namespace sf {

std::vector<HandleRegistry::Slot>& HandleRegistry::slots() {
  static std::vector<Slot> s(1);  // index 0 stays unused: it is the null id
  return s;
}

std::vector<std::uint32_t>& HandleRegistry::freeList() {
  static std::vector<std::uint32_t> f;
  return f;
}

SlotId HandleRegistry::acquire(Referenceable* target) {
  auto& s = slots();
  auto& f = freeList();
  std::uint32_t index;
  if (!f.empty()) {
    index = f.back();
    f.pop_back();
  } else {
    index = static_cast<std::uint32_t>(s.size());
    s.emplace_back();
  }
  s[index].target = target;
  return SlotId{index, s[index].generation};
}

void HandleRegistry::release(SlotId id) {
  auto& s = slots();
  if (id.index == 0 || id.index >= s.size() || s[id.index].generation != id.generation) return;
  s[id.index].target = nullptr;
  // Generation 0 is never handed out, so a wrapped counter cannot alias a null id.
  if (++s[id.index].generation == 0) s[id.index].generation = 1;
  freeList().push_back(id.index);
}

}  // namespace sf
