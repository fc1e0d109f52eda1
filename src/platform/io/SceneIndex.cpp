/*
 * Turns the paths and names written in a scene file into object indices, using child lists,
 * component lists and name maps built once by the constructor. A look-up splits its path, picks
 * the starting objects by the first name and hands them to walk, which narrows the set one name at
 * a time and accepts a single survivor. Failures come back as text in Found, so the caller decides
 * where to report them. The look-ups are const but share mutable state: a budget for suggestions
 * and a name list sorted on first use.
 */
#include "platform/io/SceneIndex.h"

#include <algorithm>

#include "platform/core/Diagnostics.h"

namespace sf {

namespace {

// Empty names are kept, so "a//b" gives "a", "", "b" and an empty path gives one empty part;
// parts[0] therefore exists for every input. The parts are views into `path` and must not outlive
// it.
std::vector<std::string_view> split(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    parts.push_back(path.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return parts;
}

std::string inQuotes(std::string_view s) { return "'" + std::string(s) + "'"; }

}  // namespace

/// "(did you mean ...?)" when a name is close, else "(its children: ...)" when they are few.
std::string SceneIndex::candidates(std::string_view wrong, const std::vector<std::string>& names,
                                   const char* listIntro) const {
  // The whole list is charged before any comparison. With 1,000 names per call, the starting
  // 2,000,000 covers 2,000 wrong names; from the next one on the hint is empty, while the error
  // itself is still returned.
  suggestionBudget_ -= static_cast<long long>(names.size());
  if (suggestionBudget_ < 0) return "";
  const std::vector<std::string> close = closestNames(wrong, names);
  if (!close.empty()) return withSuggestions("", close);
  if (names.empty() || names.size() > 8) return "";
  std::string out = std::string(" (") + listIntro + ": ";
  for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + inQuotes(names[i]);
  return out + ")";
}

const std::vector<std::string>& SceneIndex::sortedRootNames() const {
  // A flag marks the list as built, because an empty list is also a valid result. Sorting matters
  // because the map's iteration order is unspecified and would otherwise show in messages.
  if (!rootNamesSorted_) {
    for (const auto& [n, list] : roots_) sortedRootNames_.push_back(n);
    std::sort(sortedRootNames_.begin(), sortedRootNames_.end());
    rootNamesSorted_ = true;
  }
  return sortedRootNames_;
}

SceneIndex::SceneIndex(const SceneDescription& desc)
    : desc_(desc),
      children_(desc.objects.size()),
      components_(desc.objects.size()),
      templateRoot_(desc.objects.size(), -1) {
  for (std::size_t i = 0; i < desc.objects.size(); ++i) {
    const SceneDescription::Object& o = desc.objects[i];
    const int self = static_cast<int>(i);
    // Parents must come before their children in `desc.objects`, since the parent's templateRoot_
    // entry is copied here. If template Bullet is object 4 and its child Trail object 5, entry 4
    // becomes 4 and entry 5 copies it.
    if (o.parent >= 0) {
      children_[static_cast<std::size_t>(o.parent)].push_back(self);
      templateRoot_[i] = templateRoot_[static_cast<std::size_t>(o.parent)];
    } else if (o.isTemplate) {
      // Template roots are kept out of roots_, so a path from a scene object cannot start at one.
      templateRoot_[i] = self;
      templates_[o.name].push_back(self);
    } else {
      roots_[o.name].push_back(self);
    }
  }
  for (std::size_t c = 0; c < desc.components.size(); ++c)
    components_[static_cast<std::size_t>(desc.components[c].object)].push_back(static_cast<int>(c));
}

std::string SceneIndex::describeMatches(const std::vector<int>& matches) const {
  std::string lines;
  // At most five lines are listed, but the count is the full one: seven matches give "7 objects",
  // five line numbers and "...".
  for (std::size_t i = 0; i < matches.size() && i < 5; ++i)
    lines += (i ? ", " : "") +
             std::to_string(desc_.objects[static_cast<std::size_t>(matches[i])].at.line);
  if (matches.size() > 5) lines += ", ...";
  return std::to_string(matches.size()) + " objects (at lines " + lines + ")";
}

// `level` must already hold the objects matching the first name; that name is not compared again
// here. Every same-named object is followed, and ambiguity is judged at the end: with two roots A
// of which one has a child B, "A/B" resolves although "A" alone does not.
SceneIndex::Found SceneIndex::walk(std::string_view path, std::vector<int> level,
                                   std::string_view what) const {
  const std::vector<std::string_view> parts = split(path);
  std::string reached(parts[0]);
  for (std::size_t p = 1; p < parts.size(); ++p) {
    std::vector<int> next;
    for (int o : level)
      for (int c : children_[static_cast<std::size_t>(o)])
        if (desc_.objects[static_cast<std::size_t>(c)].name == parts[p]) next.push_back(c);
    if (next.empty()) {
      std::vector<std::string> names;  // the children there are, for the message
      for (int o : level)
        for (int c : children_[static_cast<std::size_t>(o)]) {
          const std::string& n = desc_.objects[static_cast<std::size_t>(c)].name;
          if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
        }
      // `reached` is the part that did match, so "A/B/C" failing at its last name says that 'A/B'
      // has no child 'C'.
      std::string message =
          "unknown " + std::string(what) + " " + inQuotes(path) + ": " + inQuotes(reached);
      message += names.empty() ? " has no children" : " has no child " + inQuotes(parts[p]);
      return {-1, message + candidates(parts[p], names, "its children")};
    }
    level = std::move(next);
    reached += "/";
    reached += parts[p];
  }
  if (level.size() > 1)
    return {-1, "the " + std::string(what) + " " + inQuotes(path) + " is ambiguous: it names " +
                    describeMatches(level)};
  return {level.front(), {}};
}

SceneIndex::Found SceneIndex::object(std::string_view path, int owner) const {
  const std::vector<std::string_view> parts = split(path);
  if (std::any_of(parts.begin(), parts.end(), [](std::string_view p) { return p.empty(); }))
    return {-1,
            "expected a scene object path (names joined by single '/'), found " + inQuotes(path)};
  const int root = owner >= 0 ? templateRootOf(owner) : -1;
  if (root >= 0 && desc_.objects[static_cast<std::size_t>(root)].name == parts[0]) {
    Found inTemplate = walk(path, {root}, "object path");
    // An ambiguous match inside the template ends the search instead of falling back to the scene.
    // The test looks for a word in walk's message, so rewording that message changes this branch.
    if (inTemplate.index >= 0 || inTemplate.error.find("ambiguous") != std::string::npos)
      return inTemplate;
    // Nothing in the template: the scene's objects may still have it.
    if (roots_.find(parts[0]) == roots_.end()) return inTemplate;
  }
  auto it = roots_.find(parts[0]);
  if (it == roots_.end()) {
    std::vector<std::string> templateToo;
    // From inside a template, the template's own name is a valid first name too, so it joins the
    // suggestions. The sorted list is copied because the cached one must hold scene roots alone.
    if (root >= 0) {
      templateToo = sortedRootNames();
      templateToo.push_back(desc_.objects[static_cast<std::size_t>(root)].name);
    }
    const std::vector<std::string>& names = root >= 0 ? templateToo : sortedRootNames();
    const std::string where =
        root >= 0 ? "no root object (nor this template) is called " : "no root object is called ";
    return {-1, "unknown object path " + inQuotes(path) + ": " + where + inQuotes(parts[0]) +
                    candidates(parts[0], names, "root objects")};
  }
  return walk(path, it->second, "object path");
}

SceneIndex::Found SceneIndex::below(std::string_view path, int from) const {
  const std::vector<std::string_view> parts = split(path);
  const std::string fromPath = desc_.pathOf(from);
  if (std::any_of(parts.begin(), parts.end(), [](std::string_view p) { return p.empty(); }))
    return {-1, "expected a child path (names joined by single '/'), found " + inQuotes(path)};
  // Splits the children by whether they match the first name. `names` is used when none matched,
  // and then it holds them all.
  std::vector<int> level;
  std::vector<std::string> names;
  for (int c : children_[static_cast<std::size_t>(from)]) {
    const std::string& n = desc_.objects[static_cast<std::size_t>(c)].name;
    if (n == parts[0])
      level.push_back(c);
    else
      names.push_back(n);
  }
  if (level.empty())
    return {-1, "unknown child path " + inQuotes(path) + ": " + inQuotes(fromPath) +
                    (names.empty() ? " has no children" : " has no child " + inQuotes(parts[0])) +
                    candidates(parts[0], names, "its children")};
  return walk(path, std::move(level), "child path");
}

// Duplicate template names are accepted when the index is built and become an error when a field
// refers to one.
SceneIndex::Found SceneIndex::templateNamed(std::string_view name) const {
  auto it = templates_.find(name);
  if (it == templates_.end()) {
    std::vector<std::string> names;
    for (const auto& [n, list] : templates_) names.push_back(n);
    std::sort(names.begin(), names.end());
    return {-1, "unknown template " + inQuotes(name) + candidates(name, names, "templates")};
  }
  if (it->second.size() > 1)
    return {-1, "the template name " + inQuotes(name) + " is ambiguous: it names " +
                    describeMatches(it->second)};
  return {it->second.front(), {}};
}

}  // namespace sf
