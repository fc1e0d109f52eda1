#pragma once
// The game's data on disk: the build file (`game/build.yaml`), its scene files, asset
// files and templates. Opening a build reads the build file and its asset files; scene
// files are read when first loaded and their parsed form is cached, so reloading a scene
// (a retry) does not read or parse the file again.
//
// Bad input never crashes and never half-loads: every error names the file, line, column,
// object path and field, says what was expected and, for a misspelt type, field or
// choice, names the closest valid ones. All errors of a file are reported. Nothing of a
// file with an error is loaded; a scene that fails to load at run time is logged by the
// runtime like an unknown scene and the running scene goes on.

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

class Diagnostics;
class Runtime;
class Scene;
class TypeRegistry;

class GameBuild {
 public:
  /// Reads the build file and the asset files it names. Returns null, with every error in
  /// `diags`, when any of them is broken. Component types come from `types`, which must
  /// outlive the build.
  static std::shared_ptr<GameBuild> open(const std::filesystem::path& buildFile,
                                         const TypeRegistry& types, Diagnostics& diags);
  virtual ~GameBuild() = default;

  virtual const std::filesystem::path& file() const = 0;
  /// Scene names in build order; the first opens the game.
  virtual const std::vector<std::string>& sceneNames() const = 0;
  virtual const std::map<std::string, std::string>& settings() const = 0;
  /// The file of scene `name`: `scenes/<name>.yaml` beside the build file.
  virtual std::filesystem::path scenePath(std::string_view name) const = 0;
  /// The baked navigation mesh of scene `name`: `scenes/<name>.navmesh` beside its file.
  /// Scenes made by the build name it in their navigation request.
  std::filesystem::path bakedMeshPath(std::string_view name) const {
    std::filesystem::path p = scenePath(name);
    p.replace_extension(".navmesh");
    return p;
  }

  /// Puts the build's assets into `runtime.assets()`, its settings into the BuildSettings
  /// service and a factory per scene into `runtime.catalogue()`. The build must outlive
  /// the runtime's use of those factories.
  virtual void install(Runtime& runtime) = 0;
  /// The files a build of scene `name` reads: its scene file, then the asset files of its
  /// own that the last read of it named (none before it was read).
  virtual std::vector<std::filesystem::path> sceneFiles(std::string_view name) const = 0;
  /// Drops the kept reading of scene `name`'s files, so the next read reads them again: a
  /// save within one tick of the file system's clock that keeps the size leaves the time and
  /// size by which a change is otherwise seen as they were.
  virtual void forgetScene(std::string_view name) = 0;
  /// Reads and checks one scene of the build; every error goes to `diags`.
  virtual bool checkScene(std::string_view name, Diagnostics& diags) = 0;
  /// Checks every scene of the build.
  virtual bool checkAll(Diagnostics& diags) = 0;

  /// Builds scene `name` for `runtime` (what the catalogue's factory does): installs the
  /// scene's assets and makes its objects, without beginning it. Null, with every error in
  /// `diags`, when the scene is not in the build or its file is broken. The
  /// parsed file is kept, keyed by path, modification time and size, so a second build of
  /// an unchanged scene only looks at the file's time and size: it neither reads nor parses it.
  virtual std::unique_ptr<Scene> makeScene(Runtime& runtime, std::string_view name,
                                           Diagnostics& diags) = 0;
};

/// What checks looked at, each file counted once however many checks read it.
struct CheckTally {
  std::set<std::string> builds, scenes, assetFiles;  ///< absolute, normalised paths
  std::map<std::string, int> templates;              ///< root templates, by scene file

  /// "13 scenes, 3 asset files, 9 templates, 1 build file" (only the kinds that were seen;
  /// "nothing" when none was).
  std::string summary() const;
};

/// Checks one data file, as `streetfall check FILE` does; every error goes to `diags`, and
/// what was read is added to `tally` when given.
/// - a build file (it has `scenes`): the build, its asset files and every scene;
/// - a scene file (it has `scene`, `objects` or `templates`): when it sits in a `scenes`
///   folder beside a `build.yaml`, against that build (its assets and types); else alone,
///   named after the file;
/// - anything else is read as an asset file, with the clips of a `build.yaml` in its folder
///   or the folder above visible to its animators.
bool checkFile(const std::filesystem::path& file, const TypeRegistry& types, Diagnostics& diags,
               CheckTally* tally = nullptr);

}  // namespace sf
