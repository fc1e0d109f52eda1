#pragma once
// The build file's `settings`: constants of the whole game (the advertising publisher
// identifier, store links), read by name. A runtime service: `runtime.service<BuildSettings>()`.

#include <map>
#include <string>
#include <string_view>

namespace sf {

class BuildSettings {
 public:
  void set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }
  /// The setting's text, or "" when the build has none of that name.
  const std::string& get(std::string_view key) const {
    static const std::string none;
    auto it = values_.find(key);
    return it == values_.end() ? none : it->second;
  }
  bool has(std::string_view key) const { return values_.find(key) != values_.end(); }
  const std::map<std::string, std::string, std::less<>>& all() const { return values_; }

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace sf
