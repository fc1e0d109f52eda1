#pragma once
// Counts the program's heap allocations, for tests and benchmarks that show a frame or a
// loop allocates nothing. Linking AllocationCounter.cpp replaces every form of the global
// operator new and delete (plain, array, nothrow, aligned, sized) with counting ones, so no
// allocation through new escapes the count.

#include <cstdint>

namespace sf::test {

/// Allocations made through any operator new since the program started.
std::uint64_t allocationCount();

/// Counts the allocations made while it lives.
class CountAllocations {
 public:
  CountAllocations() : start_(allocationCount()) {}
  std::uint64_t count() const { return allocationCount() - start_; }

 private:
  std::uint64_t start_;
};

}  // namespace sf::test
