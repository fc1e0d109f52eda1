#pragma once
// The component of type T on a scene object, for code that needs it there: a missing one is
// a missing reference (thrown, then logged by the frame loop, and the step ends), like any
// unset reference.

#include <string>

#include "platform/core/MissingReference.h"
#include "platform/core/SceneObject.h"

namespace sf {

template <class T>
T& requireComponent(const SceneObject& object) {
  if (T* c = object.getComponent<T>()) return *c;
  throw MissingReference(T::kTypeName, "on " + object.path(), false);
}

}  // namespace sf
