#pragma once
// Transparent string hashing so maps keyed by std::string can be searched with a
// std::string_view without building a temporary string (no allocation per look-up).

#include <functional>
#include <string>
#include <string_view>

namespace sf {

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept {
    return std::hash<std::string_view>{}(s);
  }
  std::size_t operator()(const std::string& s) const noexcept {
    return std::hash<std::string_view>{}(s);
  }
  std::size_t operator()(const char* s) const noexcept { return std::hash<std::string_view>{}(s); }
};

}  // namespace sf
