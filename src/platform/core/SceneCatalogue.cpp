/*
 * Keeps scene names and factories in two parallel vectors, so a linear search of the names gives
 * the index of the factory that builds the scene.
 */
#include "platform/core/SceneCatalogue.h"

#include <algorithm>

#include "platform/core/Diagnostics.h"
#include "platform/core/Scene.h"

namespace sf {

void SceneCatalogue::add(std::string name, Factory factory) {
  auto it = std::find(names_.begin(), names_.end(), name);
  if (it != names_.end()) {
    // Replacing in place keeps the scene's position, so adding the first scene again leaves it
    // first.
    factories_[static_cast<size_t>(it - names_.begin())] = std::move(factory);
    return;
  }
  names_.push_back(std::move(name));
  factories_.push_back(std::move(factory));
}

bool SceneCatalogue::contains(std::string_view name) const {
  return std::find(names_.begin(), names_.end(), name) != names_.end();
}

std::unique_ptr<Scene> SceneCatalogue::build(Runtime& runtime, std::string_view name,
                                             Diagnostics& diags) const {
  auto it = std::find(names_.begin(), names_.end(), name);
  if (it == names_.end()) {
    diags.add({}, 0, 0, {}, "scene '" + std::string(name) + "' is not in the build");
    return nullptr;
  }
  const Factory& f = factories_[static_cast<size_t>(it - names_.begin())];
  // A name can be added with an empty factory; calling an empty std::function would throw, so it
  // is reported instead.
  if (!f) {
    diags.add({}, 0, 0, {}, "scene '" + std::string(name) + "' has nothing to build it");
    return nullptr;
  }
  return f(runtime, diags);
}

void SceneCatalogue::clear() {
  names_.clear();
  factories_.clear();
}

}  // namespace sf
