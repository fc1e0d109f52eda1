#pragma once
// Generational slots behind every reference between objects, components and assets.
// A slot id is {index, generation}; index 0 is never used, so a zero id means "unset".
// When a target dies its slot's generation is bumped, so old ids resolve to null.

#include <cstdint>
#include <vector>

namespace sf {

class Referenceable;

struct SlotId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  bool isNull() const { return index == 0; }
  friend bool operator==(const SlotId&, const SlotId&) = default;
  friend auto operator<=>(const SlotId&, const SlotId&) = default;
};

/// Process-wide table of live referenceable things. Single-threaded by design: the
/// runtime drives everything from one thread.
class HandleRegistry {
 public:
  static SlotId acquire(Referenceable* target);
  static void release(SlotId id);
  /// The current generation of the slot at `index` (a live instance's own).
  static std::uint32_t generationOf(std::uint32_t index) { return slots()[index].generation; }
  /// The live target of `id`, or null when unset or dead.
  static Referenceable* resolve(SlotId id) {
    auto& s = slots();
    if (id.index == 0 || id.index >= s.size()) return nullptr;
    const Slot& slot = s[id.index];
    return slot.generation == id.generation ? slot.target : nullptr;
  }

 private:
  struct Slot {
    Referenceable* target = nullptr;
    std::uint32_t generation = 1;
  };
  static std::vector<Slot>& slots();
  static std::vector<std::uint32_t>& freeList();
};

/// Base of everything a `Ref` can point at. Not copyable: identity is the slot.
class Referenceable {
 public:
  Referenceable() : slot_(HandleRegistry::acquire(this).index) {}
  Referenceable(const Referenceable&) = delete;
  Referenceable& operator=(const Referenceable&) = delete;
  virtual ~Referenceable() { HandleRegistry::release(slotId()); }

  /// Its slot's generation lives in the registry, which changes it only when this releases
  /// the slot: the instance keeps only the index, four bytes a derived class may use.
  SlotId slotId() const { return SlotId{slot_, HandleRegistry::generationOf(slot_)}; }

 private:
  std::uint32_t slot_;
};

}  // namespace sf
