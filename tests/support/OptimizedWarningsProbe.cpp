// Compiled at -O3 with the project's warnings in every build: string concatenation of the
// kind the code is full of, which GCC 12 at -O3 takes for an overlapping copy inside
// std::string's operator+ (a false -Wrestrict). The build stops here if warnings as errors
// stop being usable in an optimized build.

#include <string>
#include <string_view>

namespace sf::probe {

std::string inQuotes(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace sf::probe
