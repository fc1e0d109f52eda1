#pragma once
// Class-wide singleton references as listed fields: `streetfall types`, traces and scenario
// expectations can read which component holds one. They cannot be written by name; only
// the owning class's own steps take them (SingletonRef::claim).

#include "platform/core/Singleton.h"
#include "platform/core/TypeBuilder.h"

namespace sf {

template <class T>
struct FieldCodec<SingletonRef<T>> {
  static void describe(FieldInfo& f) { FieldCodec<Ref<T>>::describe(f); }
  static FieldValue encode(const SingletonRef<T>& v) { return FieldCodec<Ref<T>>::encode(v.ref()); }
  static bool decode(const FieldValue&, SingletonRef<T>&) { return false; }
};

}  // namespace sf
