#pragma once
// Component types by name, for the scene loader, `streetfall types` and scenarios.
// Each module registers its types through one function (e.g. `registerPhysicsTypes`),
// which the program calls at start-up; registering a type twice is harmless.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/TypeInfo.h"

namespace sf {

class TypeRegistry {
 public:
  static TypeRegistry& global();

  template <class T>
  void add() {
    add(T::staticType());
  }
  void add(const TypeInfo& type);
  const TypeInfo* find(std::string_view name) const;
  /// Every registered type, in name order.
  std::vector<const TypeInfo*> all() const;
  std::vector<std::string> names() const;

 private:
  std::vector<const TypeInfo*> types_;
};

/// Registers the runtime's own core types (Component, Behaviour).
void registerCoreTypes(TypeRegistry& registry);

}  // namespace sf
