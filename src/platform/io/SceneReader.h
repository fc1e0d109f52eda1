#pragma once
// Reads a scene file into a SceneDescription, checking everything the scene needs: keys,
// component types and fields, value forms, references, assets. One pass reports every
// error of the file; a file with any error gives no description.
//
// Beyond the documented keys:
// - `navigation` may also be written without settings (`navigation:`, or `true`) for a mesh
//   with the default settings, or `false` for none; a mapping's missing settings keep their
//   defaults.
// - a component may set fields a type lists as state (not authored): the scene's value is
//   the field's starting value. Class-wide fields (shared by every instance of a type)
//   cannot be set from a scene.
// - `enabled` is accepted only on behaviours (types with an enabled flag).
// Object names may not be empty. Templates are read like objects; a template root's name
// is what `object template` fields and spawning name it by.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/io/SceneDescription.h"

namespace sf {

class AssetFile;
class AssetSet;
class Diagnostics;
class TypeRegistry;
class YamlDocument;

struct SceneReadOptions {
  /// The name the build knows the scene by; the file's `scene` must equal it.
  std::string expectedName;
  const TypeRegistry* types = nullptr;
  /// The build's assets: the base of the scene's own (null for none).
  std::shared_ptr<const AssetSet> buildAssets;
  /// The folder of the scene file; its `assets` paths are relative to it.
  std::filesystem::path directory;
  /// Reads the asset file at `path` (named `display` in diagnostics), or returns it from a
  /// cache; null with its errors in `diags` when it is broken. Unset: asset files cannot be
  /// named (an error).
  std::function<std::shared_ptr<const AssetFile>(const std::filesystem::path& path,
                                                 const std::string& display, Diagnostics& diags)>
      readAssetFile;
};

class SceneReader {
 public:
  /// The description of the scene in `doc`, or null with every error in `diags`.
  static std::shared_ptr<const SceneDescription> read(const YamlDocument& doc,
                                                      const SceneReadOptions& options,
                                                      Diagnostics& diags);
};

}  // namespace sf
