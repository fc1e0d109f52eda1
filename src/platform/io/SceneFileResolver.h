#pragma once
// Field look-ups while a scene file is read: objects and templates through the scene's
// index, assets in the scene's asset set. References are placeholders (see
// SceneDescription) that instantiating the scene replaces.

#include <string>
#include <unordered_map>

#include "platform/io/FieldResolver.h"

namespace sf {

class AssetSet;
class SceneDescription;
class SceneIndex;

class SceneFileResolver final : public FieldResolver {
 public:
  /// Asset uses are appended to `desc.assetUses`, each distinct asset once.
  SceneFileResolver(SceneDescription& desc, const SceneIndex& index, const AssetSet* assets)
      : desc_(desc), index_(index), assets_(assets) {}

  /// The object whose component's fields are read next; paths are read from there.
  void setOwner(int object) { owner_ = object; }

  Found object(std::string_view path) override;
  Found below(std::string_view path) override;
  Found templateNamed(std::string_view name) override;
  std::vector<const TypeInfo*> componentTypes(int object) override;
  SlotId objectRef(int object) override;
  SlotId componentRef(int object, std::size_t nth) override;
  std::optional<SlotId> asset(const std::string& kind, const std::string& name) override;
  std::vector<std::string> assetNames(const std::string& kind) override;

 private:
  SceneDescription& desc_;
  const SceneIndex& index_;
  const AssetSet* assets_;
  int owner_ = -1;
  std::unordered_map<std::string, std::size_t> assetIndex_;  // "kind/name" -> assetUses index
};

}  // namespace sf
