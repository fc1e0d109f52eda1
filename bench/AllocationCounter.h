#pragma once
// Counts every heap allocation of the process through a replaced global operator new.

#include <cstdint>

namespace sf::bench {
std::uint64_t allocationCount();
}
