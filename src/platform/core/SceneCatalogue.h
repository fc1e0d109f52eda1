#pragma once
// The scenes the game can load, by name, in build order (the first opens the game).
// Each name has a factory that builds the scene's objects; the scene files plug in here.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

class Runtime;
class Scene;

class SceneCatalogue {
 public:
  /// Builds the scene, or returns null and sets `error` (e.g. the file is broken).
  using Factory = std::function<std::unique_ptr<Scene>(Runtime&, std::string& error)>;

  /// Adds or replaces a scene; order of first addition is kept.
  void add(std::string name, Factory factory);
  bool contains(std::string_view name) const;
  const std::vector<std::string>& names() const { return names_; }
  /// The first scene of the build, or "" when there is none.
  std::string first() const { return names_.empty() ? std::string() : names_.front(); }
  std::unique_ptr<Scene> build(Runtime& runtime, std::string_view name, std::string& error) const;
  void clear();

 private:
  std::vector<std::string> names_;
  std::vector<Factory> factories_;
};

}  // namespace sf
