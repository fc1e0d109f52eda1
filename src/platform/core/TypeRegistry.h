#pragma once
// Component types by name, for the scene loader, `streetfall types` and scenarios.
// Each module registers its types through one function (e.g. `registerPhysicsTypes`),
// which the program calls at start-up; registering a type twice is harmless.
//
// A type registered by its class is known by name at once and described (its TypeInfo
// built) only when it is first looked up or listed, so a run pays only for the types its
// scenes use.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/TypeInfo.h"

namespace sf {

class TypeRegistry {
 public:
  static TypeRegistry& global();

  /// The class's description, built when first asked for.
  using Describe = const TypeInfo& (*)();

  template <class T>
  void add() {
    add(T::kTypeName, &T::staticType);
  }
  /// A type by its name and the function that describes it (built on first use).
  void add(std::string_view name, Describe describe);
  void add(const TypeInfo& type);
  const TypeInfo* find(std::string_view name) const;
  /// Every registered type, in name order.
  std::vector<const TypeInfo*> all() const;
  std::vector<std::string> names() const;

 private:
  struct Entry {
    std::string_view name;
    Describe describe = nullptr;     // null for a type registered by its description
    const TypeInfo* type = nullptr;  // set once described
  };
  static const TypeInfo& described(Entry& entry);
  mutable std::vector<Entry> types_;
};

/// Registers the runtime's own core types (Component, Behaviour).
void registerCoreTypes(TypeRegistry& registry);

}  // namespace sf
