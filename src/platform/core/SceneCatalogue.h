#pragma once
// The scenes the game can load, by name, in build order (the first opens the game).
// Each name has a factory that builds the scene's objects; the scene files plug in here.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

class Diagnostics;
class Runtime;
class Scene;

class SceneCatalogue {
 public:
  /// Builds the scene, or returns null with every reason in `diags` (a broken file: each
  /// error with its file, line, column, object and field).
  using Factory = std::function<std::unique_ptr<Scene>(Runtime&, Diagnostics& diags)>;

  /// Adds or replaces a scene; order of first addition is kept.
  void add(std::string name, Factory factory);
  bool contains(std::string_view name) const;
  const std::vector<std::string>& names() const { return names_; }
  /// The first scene of the build, or "" when there is none.
  std::string first() const { return names_.empty() ? std::string() : names_.front(); }
  /// The scene `name` built by its factory; null, the reasons in `diags`, when it is not in
  /// the catalogue or cannot be built.
  std::unique_ptr<Scene> build(Runtime& runtime, std::string_view name, Diagnostics& diags) const;
  void clear();

 private:
  std::vector<std::string> names_;
  std::vector<Factory> factories_;
};

}  // namespace sf
