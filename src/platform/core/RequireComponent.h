#pragma once
// The component of type T on a scene object, for code that needs it there: a missing one is
// a missing reference (thrown, then logged by the frame loop, and the step ends), like any
// unset reference.

#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/MissingReference.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeInfo.h"

namespace sf {

template <class T>
T& requireComponent(const SceneObject& object) {
  if (T* c = object.getComponent<T>()) return *c;
  throw MissingReference(T::kTypeName, "on " + object.path(), false);
}

/// The first component on `object` whose type is named `typeName` or derives from the type of
/// that name, as scene data names types: for code that switches on another game folder's
/// component without depending on its class. A missing one is a missing reference too.
inline Component& requireComponent(const SceneObject& object, std::string_view typeName) {
  for (const auto& c : object.components())
    for (const TypeInfo* t = &c->type(); t; t = t->base)
      if (t->name == typeName) return *c;
  throw MissingReference(std::string(typeName), "on " + object.path(), false);
}

}  // namespace sf
