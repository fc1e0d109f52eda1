#pragma once
// A scene file in its parsed, checked form: what instantiating the scene needs and nothing
// more, so that loading the scene again (a retry, the next level's restart) costs only
// making the objects. Read once per file version (see SceneReader) and shared.
//
// References are resolved to indices while reading. Inside `FieldValue`s a reference is a
// placeholder SlotId: `index` is 1 + the position in `objects`, `components` or
// `assetUses`, and `generation` says which of the three (RefKind). Instantiating replaces
// each placeholder with the slot of the object, component or asset it stands for.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/FieldValue.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/io/AssetFile.h"

namespace sf {

class AssetSet;
struct FieldInfo;
class Runtime;
class TypeInfo;

class SceneDescription {
 public:
  /// What a placeholder SlotId stands for (its `generation`).
  enum class RefKind : std::uint32_t { Object = 1, Component = 2, Asset = 3 };
  static SlotId placeholder(RefKind kind, std::size_t index) {
    return SlotId{static_cast<std::uint32_t>(index + 1), static_cast<std::uint32_t>(kind)};
  }

  struct Object {
    std::string name;
    std::string tag = "Untagged";
    int parent = -1;  ///< index in `objects`, always before this one; -1 for a root
    int layer = 0;
    bool shown = true;
    bool isTemplate = false;  ///< a template root or part of one
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
    FilePosition at;
  };
  struct ComponentEntry {
    const TypeInfo* type = nullptr;
    int object = 0;
  };
  struct FieldEntry {
    int component = 0;
    const FieldInfo* field = nullptr;
    FieldValue value;
    bool hasRefs = false;  ///< the value holds placeholders to replace
    FilePosition at;
  };
  struct AssetUse {
    std::string kind;
    std::string name;
  };

  std::string name;
  std::string file;  ///< as diagnostics name it
  std::optional<NavigationRequest> navigation;
  std::vector<Object> objects;             ///< scene objects and templates, parents before children
  std::vector<ComponentEntry> components;  ///< in object order, then file order
  std::vector<FieldEntry> fields;          ///< in file order
  std::vector<AssetUse> assetUses;         ///< distinct assets that fields name
  /// The scene's assets (its own files on top of the build's); installed at instantiation.
  std::shared_ptr<const AssetSet> assets;

  /// The path of object `index`, names joined by '/' (a template's from the template root).
  std::string pathOf(int index) const;

  /// Makes the scene: installs its assets into `runtime.assets()`, creates the objects,
  /// templates and components, then sets the fields. Returns null, the reason in `diags`, when a
  /// value does not fit its field (a whole number too large for it) or an asset is gone.
  std::unique_ptr<Scene> instantiate(Runtime& runtime, Diagnostics& diags) const;
};

}  // namespace sf
