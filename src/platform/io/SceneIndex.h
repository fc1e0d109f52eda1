#pragma once
// Look-ups over a scene description while its fields are read: objects by path, templates
// by name, the components of each object.
//
// Paths are names joined by '/'. From the scene root, the first name is a root object's.
// For a field of a component inside a template, a path is first looked for within that
// template, whose root is then the first name (`Bullet/Trail` in template `Bullet`), and
// only when nothing there matches among the scene's objects; so a template may refer to its
// own parts and to objects of the scene. A path must name exactly one object.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/StringHash.h"
#include "platform/io/SceneDescription.h"

namespace sf {

class SceneIndex {
 public:
  /// Indexes `desc`'s objects and components; `desc` must outlive the index.
  explicit SceneIndex(const SceneDescription& desc);

  /// An object index, or -1 with `error` saying why (unknown or ambiguous, with candidates).
  struct Found {
    int index = -1;
    std::string error;
  };
  /// `path` as written in a field of a component on object `owner` (see above).
  Found object(std::string_view path, int owner) const;
  /// `path` relative to object `from`: its first name is one of `from`'s children.
  Found below(std::string_view path, int from) const;
  /// The template (a root of `templates`) called `name`.
  Found templateNamed(std::string_view name) const;

  /// Indices in `desc.components` of the components of object `index`, in order.
  const std::vector<int>& componentsOf(int index) const {
    return components_[static_cast<std::size_t>(index)];
  }
  /// The root of the template object `index` belongs to, or -1 for a scene object.
  int templateRootOf(int index) const { return templateRoot_[static_cast<std::size_t>(index)]; }

 private:
  using ByName = std::unordered_map<std::string, std::vector<int>, StringHash, std::equal_to<>>;
  Found walk(std::string_view path, std::vector<int> level, std::string_view prefix) const;
  std::string describeMatches(const std::vector<int>& matches) const;
  /// "(did you mean ...?)" or a short list of what there is, within the suggestion budget.
  std::string candidates(std::string_view wrong, const std::vector<std::string>& names,
                         const char* listIntro) const;
  const std::vector<std::string>& sortedRootNames() const;

  const SceneDescription& desc_;
  std::vector<std::vector<int>> children_;
  std::vector<std::vector<int>> components_;
  std::vector<int> templateRoot_;
  // Suggestions compare a wrong name with every candidate; a file full of bad references
  // must not make that quadratic, so the comparisons a file may cost are bounded.
  mutable long long suggestionBudget_ = 2'000'000;
  mutable std::vector<std::string> sortedRootNames_;
  mutable bool rootNamesSorted_ = false;
  ByName roots_;      // scene roots by name
  ByName templates_;  // template roots by name
};

}  // namespace sf
