/*
 * Keeps one list of component types keyed by name, in which an entry starts with either a describe
 * function or a finished TypeInfo. Lookups and listings go through described(), which fills in the
 * missing TypeInfo.
 */
#include "platform/core/TypeRegistry.h"

#include <algorithm>

#include "platform/core/Component.h"

namespace sf {

TypeRegistry& TypeRegistry::global() {
  static TypeRegistry registry;
  return registry;
}

void TypeRegistry::add(std::string_view name, Describe describe) {
  // A linear scan keeps the first registration; the name is compared only with entries that have
  // no describe function.
  for (const Entry& e : types_)
    if (e.describe == describe || (!e.describe && e.name == name)) return;
  types_.push_back({name, describe, nullptr});
}

void TypeRegistry::add(const TypeInfo& type) {
  for (const Entry& e : types_)
    if (e.type == &type || e.name == type.name) return;
  types_.push_back({type.name, nullptr, &type});
}

const TypeInfo& TypeRegistry::described(Entry& entry) {
  // The pointer is stored in the entry, so later lookups skip the describe call.
  if (!entry.type) entry.type = &entry.describe();
  return *entry.type;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  for (Entry& e : types_)
    if (e.name == name) return &described(e);
  return nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> out;
  out.reserve(types_.size());
  for (Entry& e : types_) out.push_back(&described(e));
  std::sort(out.begin(), out.end(),
            [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });
  return out;
}

std::vector<std::string> TypeRegistry::names() const {
  std::vector<std::string> out;
  // Going through all() describes every registered type, even though only names are returned.
  for (const TypeInfo* t : all()) out.push_back(t->name);
  return out;
}

void registerCoreTypes(TypeRegistry& registry) {
  registry.add<Component>();
  registry.add<Behaviour>();
}

}  // namespace sf
