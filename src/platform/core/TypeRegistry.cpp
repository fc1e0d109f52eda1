/*
 * Keeps a list of pointers to type descriptions and finds or lists them by name. The descriptions
 * are not owned, so they must outlive the registry.
 */
#include "platform/core/TypeRegistry.h"

#include <algorithm>

#include "platform/core/Component.h"

namespace sf {

TypeRegistry& TypeRegistry::global() {
  static TypeRegistry registry;
  return registry;
}

// Duplicates are recognised by address. Two different types sharing a name are both kept, and
// find() returns the one registered first.
void TypeRegistry::add(const TypeInfo& type) {
  if (std::find(types_.begin(), types_.end(), &type) == types_.end()) types_.push_back(&type);
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  for (const TypeInfo* t : types_)
    if (t->name == name) return t;
  return nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
  // Sorts a copy, so `types_` keeps its registration order, on which find() depends.
  std::vector<const TypeInfo*> out = types_;
  std::sort(out.begin(), out.end(),
            [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });
  return out;
}

std::vector<std::string> TypeRegistry::names() const {
  std::vector<std::string> out;
  for (const TypeInfo* t : all()) out.push_back(t->name);
  return out;
}

void registerCoreTypes(TypeRegistry& registry) {
  registry.add<Component>();
  registry.add<Behaviour>();
}

}  // namespace sf
