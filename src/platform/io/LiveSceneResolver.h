#pragma once
// Field look-ups in the running scene, for values given while the game runs (a scenario's
// `set` and `field` expectation): objects by path in the scene, templates by name, assets in
// the runtime's library. References are the live objects' slots.

#include <vector>

#include "platform/io/FieldResolver.h"

namespace sf {

class Runtime;
class SceneObject;

class LiveSceneResolver final : public FieldResolver {
 public:
  /// `owner` is the object of the component whose field is read (for object maps), if any.
  explicit LiveSceneResolver(Runtime& runtime, SceneObject* owner = nullptr)
      : runtime_(runtime), owner_(owner) {}

  Found object(std::string_view path) override;
  Found below(std::string_view path) override;
  Found templateNamed(std::string_view name) override;
  std::vector<const TypeInfo*> componentTypes(int object) override;
  SlotId objectRef(int object) override;
  SlotId componentRef(int object, std::size_t nth) override;
  std::optional<SlotId> asset(const std::string& kind, const std::string& name) override;
  std::vector<std::string> assetNames(const std::string& kind) override;

 private:
  Found keep(SceneObject* o);

  Runtime& runtime_;
  SceneObject* owner_;
  std::vector<SceneObject*> found_;  // what Found::index numbers
};

}  // namespace sf
