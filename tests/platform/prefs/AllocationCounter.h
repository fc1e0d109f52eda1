#pragma once
// Counts heap allocations made through operator new in this test program, so a test can
// show that a loop allocates nothing.

namespace sf::test {

/// Allocations so far.
long allocationCount();

}  // namespace sf::test
