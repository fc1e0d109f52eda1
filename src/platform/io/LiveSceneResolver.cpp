/*
 * Answers field look-ups from live objects. A look-up by path or name stores the object it finds
 * in found_ and hands back its position there; the component and reference queries then take that
 * number. A failed look-up returns -1 with an error text, and that index must not be passed on, as
 * the later calls do not check it.
 */
#include "platform/io/LiveSceneResolver.h"

#include <algorithm>

#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeInfo.h"

namespace sf {

FieldResolver::Found LiveSceneResolver::keep(SceneObject* o) {
  found_.push_back(o);
  return {static_cast<int>(found_.size()) - 1, {}};
}

FieldResolver::Found LiveSceneResolver::object(std::string_view path) {
  Scene* scene = runtime_.scene();
  int matches = 0;
  SceneObject* o = scene ? scene->findPath(path, &matches) : nullptr;
  const std::string quoted = "'" + std::string(path) + "'";
  if (!o) return {-1, "no object at path " + quoted};
  if (matches > 1)
    return {-1, "the path " + quoted + " names " + std::to_string(matches) + " objects"};
  return keep(o);
}

// Walks down from the owner one name at a time: for "a/b" it asks for child "a", then moves start
// to 2 and asks for "b". A missing child ends the walk, and without an owner it never starts; both
// give the same error.
FieldResolver::Found LiveSceneResolver::below(std::string_view path) {
  SceneObject* o = owner_;
  for (std::size_t start = 0; o && start <= path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    o = o->child(path.substr(start, end - start));
    start = end + 1;
  }
  if (!o) return {-1, "no child at '" + std::string(path) + "'"};
  return keep(o);
}

FieldResolver::Found LiveSceneResolver::templateNamed(std::string_view name) {
  if (Scene* scene = runtime_.scene())
    if (SceneObject* t = scene->findTemplate(name)) return keep(t);
  return object(name);
}

std::vector<const TypeInfo*> LiveSceneResolver::componentTypes(int object) {
  std::vector<const TypeInfo*> types;
  for (const auto& c : found_[static_cast<std::size_t>(object)]->components())
    types.push_back(&c->type());
  return types;
}

SlotId LiveSceneResolver::objectRef(int object) {
  return found_[static_cast<std::size_t>(object)]->slotId();
}

// nth counts in the order componentTypes returns, and must be below that list's size.
SlotId LiveSceneResolver::componentRef(int object, std::size_t nth) {
  return found_[static_cast<std::size_t>(object)]->components()[nth]->slotId();
}

std::optional<SlotId> LiveSceneResolver::asset(const std::string& kind, const std::string& name) {
  if (Asset* a = runtime_.assets().find(kind, name)) return a->slotId();
  return std::nullopt;
}

std::vector<std::string> LiveSceneResolver::assetNames(const std::string& kind) {
  return runtime_.assets().names(kind);
}

}  // namespace sf
