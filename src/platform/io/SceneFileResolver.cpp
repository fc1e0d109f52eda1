/*
 * Answers field look-ups while a scene file is being read, when no live objects exist yet. Objects
 * and components are found through the scene index, and references come out as placeholders that
 * instantiation later replaces with real slots. Asset look-ups also write to the description,
 * adding each asset that is asked for to its list of uses.
 */
#include "platform/io/SceneFileResolver.h"

#include "platform/io/AssetSet.h"
#include "platform/io/SceneDescription.h"
#include "platform/io/SceneIndex.h"

namespace sf {

namespace {

FieldResolver::Found found(SceneIndex::Found f) { return {f.index, std::move(f.error)}; }

}  // namespace

FieldResolver::Found SceneFileResolver::object(std::string_view path) {
  return found(index_.object(path, owner_));
}

FieldResolver::Found SceneFileResolver::below(std::string_view path) {
  return found(index_.below(path, owner_));
}

FieldResolver::Found SceneFileResolver::templateNamed(std::string_view name) {
  return found(index_.templateNamed(name));
}

std::vector<const TypeInfo*> SceneFileResolver::componentTypes(int object) {
  std::vector<const TypeInfo*> types;
  for (int c : index_.componentsOf(object))
    types.push_back(desc_.components[static_cast<std::size_t>(c)].type);
  return types;
}

SlotId SceneFileResolver::objectRef(int object) {
  return SceneDescription::placeholder(SceneDescription::RefKind::Object,
                                       static_cast<std::size_t>(object));
}

SlotId SceneFileResolver::componentRef(int object, std::size_t nth) {
  // nth is a position within this object's components, in componentTypes order; the placeholder
  // needs the position among all the scene's components, which the index supplies.
  const int c = index_.componentsOf(object)[nth];
  return SceneDescription::placeholder(SceneDescription::RefKind::Component,
                                       static_cast<std::size_t>(c));
}

std::optional<SlotId> SceneFileResolver::asset(const std::string& kind, const std::string& name) {
  if (!assets_ || !assets_->has(kind, name)) return std::nullopt;
  // The list's size before the push is the position the new entry will get. The first asset gets
  // 0, a different one 1, and asking for the first again finds 0 and adds nothing.
  auto [it, added] = assetIndex_.emplace(kind + "/" + name, desc_.assetUses.size());
  if (added) desc_.assetUses.push_back({kind, name});
  return SceneDescription::placeholder(SceneDescription::RefKind::Asset, it->second);
}

std::vector<std::string> SceneFileResolver::assetNames(const std::string& kind) {
  return assets_ ? assets_->names(kind) : std::vector<std::string>{};
}

}  // namespace sf
