// The counter behind every "0 allocations" figure must see each form of operator new.

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <vector>

#include "support/AllocationCounter.h"

namespace sf::test {
namespace {

// Its alignment is above what plain new guarantees on common platforms, so new Wide selects the
// over-aligned operators.
struct alignas(64) Wide {
  char bytes[64];
};

// Where allocated pointers go, so the optimiser cannot drop an allocation.
void* volatile sink = nullptr;
template <class T>
T* keep(T* p) {
  sink = p;
  return p;
}

TEST(AllocationCounter, CountsEveryFormOfNew) {
  struct Case {
    const char* form;
    std::function<void()> allocateAndFree;
  };
  // The callables are built before a counter exists, so storage that std::function may need for
  // them is not counted.
  const Case cases[] = {
      {"new", [] { delete keep(new int(1)); }},
      {"new[]", [] { delete[] keep(new int[4]); }},
      {"nothrow new", [] { delete keep(new (std::nothrow) int(1)); }},
      {"nothrow new[]", [] { delete[] keep(new (std::nothrow) int[4]); }},
      {"aligned new", [] { delete keep(new Wide); }},
      {"aligned new[]", [] { delete[] keep(new Wide[2]); }},
      {"aligned nothrow new", [] { delete keep(new (std::nothrow) Wide); }},
      {"operator new", [] { ::operator delete(keep(::operator new(8))); }},
      {"operator new, aligned",
       [] {
         sink = ::operator new (8, std::align_val_t{128});
         ::operator delete (sink, std::align_val_t{128});
       }},
      {"a container", [] { keep(std::vector<int>(10).data()); }},
  };
  for (const Case& c : cases) {
    CountAllocations counter;
    c.allocateAndFree();
    // Exact equality also catches a form that is counted twice, for instance an array form that
    // forwards to another counted one.
    EXPECT_EQ(counter.count(), 1u) << c.form;
  }
}

TEST(AllocationCounter, AlignedAllocationsAreAligned) {
  for (std::size_t align : {16u, 64u, 256u, 4096u}) {
    // Three bytes is a multiple of none of these alignments, so each request depends on the size
    // being rounded up, from 3 to 4096 in the last case.
    void* p = ::operator new (3, std::align_val_t{align});
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % align, 0u) << align;
    ::operator delete (p, std::align_val_t{align});
  }
}

}  // namespace
}  // namespace sf::test
