#pragma once
// Counts global heap allocations while a scope is open (AllocationCounter.cpp replaces the
// global operator new of the test program).

#include <cstddef>

namespace sf::test {

std::size_t allocationCount();
void countAllocations(bool on);

struct CountAllocations {
  CountAllocations() { countAllocations(true); }
  ~CountAllocations() { countAllocations(false); }
  std::size_t count() const { return allocationCount(); }
};

}  // namespace sf::test
