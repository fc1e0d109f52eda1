// How a map of names to scene objects (`Animator.bones`, say) is held as a field value.

#include "platform/core/TypeBuilder.h"

namespace sf {

FieldValue FieldCodec<std::map<std::string, Ref<SceneObject>>>::encode(const Map& m) {
  ObjectMapValue out;
  for (const auto& [k, v] : m) out.emplace_back(k, v.id());
  return FieldValue{std::move(out)};
}

bool FieldCodec<std::map<std::string, Ref<SceneObject>>>::decode(const FieldValue& x, Map& out) {
  if (x.isNull()) return out.clear(), true;
  const ObjectMapValue* m = x.as<ObjectMapValue>();
  if (!m) return false;
  Map result;
  for (const auto& [k, id] : *m) {
    Ref<SceneObject> r;
    if (!decodeRef(FieldValue{id}, r)) return false;
    result[k] = r;
  }
  out = std::move(result);
  return true;
}

}  // namespace sf
