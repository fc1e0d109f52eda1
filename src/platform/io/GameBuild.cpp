/*
 * Reads a build file with its asset files, then turns scene files into descriptions on demand and
 * keeps them in memory. A scene request goes from makeScene or checkScene to describe, which
 * compares file stamps and either hands back the kept description or runs SceneReader, whose
 * requests for asset files come back through assetFile and its own cache. Errors are stored beside
 * each result, so a kept failure reports the same messages again. The scene methods rely on the
 * scene list and asset set that read fills, so GameBuild::open hands out a build only after read
 * succeeds. checkFile sorts a single file into build, scene or asset file.
 */
#include "platform/io/GameBuild.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>
#include <unordered_map>

#include "platform/core/BuildSettings.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeRegistry.h"
#include "platform/io/AssetFile.h"
#include "platform/io/AssetSet.h"
#include "platform/io/SceneDescription.h"
#include "platform/io/SceneReader.h"
#include "platform/io/YamlReader.h"

namespace sf {

namespace {

namespace fs = std::filesystem;

std::string inQuotes(std::string_view s) { return "'" + std::string(s) + "'"; }

// Counts template roots only: a template with two child objects adds 1, because the children have
// a parent index of 0 or more.
int countTemplates(const SceneDescription& desc) {
  int n = 0;
  for (const SceneDescription::Object& o : desc.objects) n += o.isTemplate && o.parent < 0;
  return n;
}

/// What identifies a version of a file on disk.
struct FileStamp {
  fs::file_time_type time{};
  std::uintmax_t size = 0;
  bool exists = false;
  // Two missing files compare equal, so code that reuses a kept reading must also test `exists`.
  friend bool operator==(const FileStamp&, const FileStamp&) = default;

  static FileStamp of(const fs::path& path) {
    FileStamp s;
    std::error_code ec;
    s.time = fs::last_write_time(path, ec);
    // A file whose time cannot be read gets the default stamp, with `exists` false; a failing size
    // look-up below also leaves `exists` false.
    if (ec) return {};
    s.size = fs::file_size(path, ec);
    s.exists = !ec;
    return s;
  }
};

// One key per file however its path is spelt: `scenes/../a.yaml` and `a.yaml` give the same text.
// The normalising is purely textual, so it works for files that do not exist and does not follow
// symbolic links. If the absolute path cannot be formed, the path as given is normalised instead.
std::string cacheKey(const fs::path& path) {
  std::error_code ec;
  fs::path abs = fs::absolute(path, ec);
  return (ec ? path : abs).lexically_normal().string();
}

void replay(const std::vector<Diagnostic>& from, Diagnostics& to) {
  for (const Diagnostic& d : from) to.add(d);
}

/// The settings a build may give. Made on first use: a build may be read while other
/// translation units are still being initialised (a benchmark registering its scenes).
const std::array<std::string, 3>& settingKeys() {
  static const std::array<std::string, 3> keys{"advertisingPublisherId", "developerPageLink",
                                               "detailsPageLink"};
  return keys;
}

bool isSetting(std::string_view key) {
  const auto& keys = settingKeys();
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

/// What a setting with a fixed form must look like, or "" when `value` has it (or the
/// setting has no fixed form).
std::string settingForm(std::string_view key, std::string_view value) {
  if (key == "advertisingPublisherId") {
    const bool hex = value.size() == 32 && std::all_of(value.begin(), value.end(), [](char c) {
                       // The cast matters: isxdigit is undefined for negative values, which a
                       // plain char can hold for non-ASCII bytes.
                       return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                     });
    if (!hex) return "32 hexadecimal characters";
  }
  return {};
}

class FileGameBuild : public GameBuild, public std::enable_shared_from_this<FileGameBuild> {
 public:
  FileGameBuild(fs::path file, const TypeRegistry& types) : file_(std::move(file)), types_(types) {
    dir_ = file_.parent_path();
  }

  bool read(Diagnostics& diags);

  const fs::path& file() const override { return file_; }
  const std::vector<std::string>& sceneNames() const override { return scenes_; }
  const std::map<std::string, std::string>& settings() const override { return settings_; }
  fs::path scenePath(std::string_view name) const override {
    return dir_ / "scenes" / (std::string(name) + ".yaml");
  }

  void install(Runtime& runtime) override {
    if (assets_) assets_->install(runtime.assets());
    BuildSettings& s = runtime.service<BuildSettings>();
    for (const auto& [key, value] : settings_) s.set(key, value);
    // The factories hold the build weakly, so the catalogue does not keep it alive; once it is
    // gone they report that and return null. This needs the build to be owned by a shared_ptr, as
    // GameBuild::open arranges.
    std::weak_ptr<FileGameBuild> self = weak_from_this();
    for (const std::string& name : scenes_)
      runtime.catalogue().add(
          name, [self, name](Runtime& r, Diagnostics& diags) -> std::unique_ptr<Scene> {
            auto build = self.lock();
            if (!build) {
              diags.add({}, 0, 0, {}, "the game build it belongs to is closed");
              return nullptr;
            }
            return build->makeScene(r, name, diags);
          });
  }

  bool checkScene(std::string_view name, Diagnostics& diags) override {
    if (std::find(scenes_.begin(), scenes_.end(), name) == scenes_.end()) {
      diags.add(file_.string(), 0, 0, {},
                withSuggestions("scene " + inQuotes(name) + " is not in the build", name, scenes_));
      return false;
    }
    // Checking stops at the description: no scene is instantiated, so problems that only
    // instantiate can find do not show here. The description stays cached for a later makeScene.
    return describe(scenePath(name), std::string(name), diags) != nullptr;
  }

  std::vector<fs::path> sceneFiles(std::string_view name) const override {
    std::vector<fs::path> files{scenePath(name)};
    // The list comes from the last kept reading without testing whether it is still fresh.
    if (auto it = sceneCache_.find(cacheKey(files.front())); it != sceneCache_.end())
      for (const auto& [file, stamp] : it->second.assetFiles) files.push_back(file);
    return files;
  }

  void forgetScene(std::string_view name) override {
    // The asset entries have to go first: sceneFiles learns their paths from the scene's cache
    // entry, which is erased last. The scene file itself is skipped here because it is not kept in
    // assetCache_.
    for (const fs::path& file : sceneFiles(name))
      if (file != scenePath(name)) assetCache_.erase(cacheKey(file));
    sceneCache_.erase(cacheKey(scenePath(name)));
  }

  bool checkAll(Diagnostics& diags) override {
    bool ok = true;
    // checkScene stands left of `&&` so that it runs for each scene even after one has failed;
    // swapped round, the first failure would hide the errors of later scenes.
    for (const std::string& name : scenes_) ok = checkScene(name, diags) && ok;
    return ok;
  }

  std::unique_ptr<Scene> makeScene(Runtime& runtime, std::string_view name,
                                   Diagnostics& diags) override {
    // Stays null when the name is not in the build, which leads to the same early return as a
    // broken file. Holding a shared pointer keeps the description alive even if its cache entry is
    // replaced.
    std::shared_ptr<const SceneDescription> desc;
    if (std::find(scenes_.begin(), scenes_.end(), name) == scenes_.end())
      diags.add(file_.string(), 0, 0, {}, "scene " + inQuotes(name) + " is not in the build");
    else
      desc = describe(scenePath(name), std::string(name), diags);
    if (!desc) return nullptr;
    std::unique_ptr<Scene> scene = desc->instantiate(runtime, diags);
    // Sets the path on the new scene's own copy of the request, so the shared description stays
    // unchanged. Only a scene that asks for navigation gets one.
    if (scene && scene->navigation) scene->navigation->bakedFile = bakedMeshPath(name).string();
    return scene;
  }

  /// The description of the scene file at `path`, read again only when it or one of its
  /// asset files changed; errors of a broken version are remembered and given again.
  std::shared_ptr<const SceneDescription> describe(const fs::path& path, const std::string& name,
                                                   Diagnostics& diags);
  /// The asset file at `path`, read again only when it changed.
  std::shared_ptr<const AssetFile> assetFile(const fs::path& path, const std::string& display,
                                             Diagnostics& diags);
  const std::shared_ptr<const AssetSet>& assets() const { return assets_; }

  /// Adds the build file, its asset files and every scene it has read (with their own asset
  /// files and templates) to `tally`.
  void addTo(CheckTally& tally) const {
    tally.builds.insert(cacheKey(file_));
    if (assets_)
      for (const auto& f : assets_->files()) tally.assetFiles.insert(cacheKey(f->file()));
    for (const auto& [key, entry] : sceneCache_) addScene(key, entry, tally);
  }
  /// Adds the scene file at `path` (once read) with its asset files and templates.
  void addSceneTo(const fs::path& path, CheckTally& tally) const {
    const std::string key = cacheKey(path);
    if (auto it = sceneCache_.find(key); it != sceneCache_.end()) addScene(key, it->second, tally);
  }

 private:
  // The last reading of an asset file. A broken version is kept too, with `file` null and its
  // messages in `errors`, until the stamp changes.
  struct AssetEntry {
    FileStamp stamp;
    std::shared_ptr<const AssetFile> file;
    std::vector<Diagnostic> errors;
  };
  // The last reading of a scene file. `name` is part of what makes it fresh, because the reader is
  // given the expected name and its messages may depend on it. `assetFiles` holds the scene's own
  // asset files with their stamps at reading time, so a change in one of them also makes the scene
  // stale.
  struct SceneEntry {
    FileStamp stamp;
    std::string name;
    std::vector<std::pair<fs::path, FileStamp>> assetFiles;
    std::shared_ptr<const SceneDescription> desc;
    std::vector<Diagnostic> errors;
  };

  static void addScene(const std::string& key, const SceneEntry& entry, CheckTally& tally) {
    tally.scenes.insert(key);
    for (const auto& [file, stamp] : entry.assetFiles) tally.assetFiles.insert(cacheKey(file));
    // A broken scene still counts as a scene but has no template count. Assigning instead of
    // adding keeps a scene that is tallied twice from counting its templates twice.
    if (entry.desc) tally.templates[key] = countTemplates(*entry.desc);
  }

  fs::path file_;
  fs::path dir_;
  // Held by reference, so the registry must live as long as the build.
  const TypeRegistry& types_;
  std::vector<std::string> scenes_;
  std::map<std::string, std::string> settings_;
  std::shared_ptr<const AssetSet> assets_;
  std::unordered_map<std::string, AssetEntry> assetCache_;
  std::unordered_map<std::string, SceneEntry> sceneCache_;
  /// Which file defines each asset ("kind/name"): the runtime keeps one asset per kind and
  /// name for the whole game, so two scenes' files may not define the same one differently.
};

bool FileGameBuild::read(Diagnostics& diags) {
  // `diags` may already hold messages from earlier work, so success is judged by whether the count
  // has grown, not by whether it is zero.
  const std::size_t before = diags.count();
  YamlDocument doc = YamlDocument::fromFile(file_, diags, {}, file_.string());
  const YamlNode root = doc.root();
  if (!root) return false;
  if (!root.expectMap(diags, {}, "a build mapping {scenes, settings, assets}")) return false;
  root.checkKeys({"scenes", "settings", "assets"}, diags, {});

  const DiagnosticContext sctx{{}, {}, "scenes"};
  if (YamlNode list = root.require("scenes", diags, {});
      list && list.expectSequence(diags, sctx, "a list of scene names")) {
    for (const YamlNode& e : list.elements()) {
      auto name = e.readString(diags, sctx);
      if (!name) continue;
      // The name becomes a file name in scenePath, so a separator in it could lead out of the
      // `scenes` folder.
      if (name->empty() || name->find('/') != std::string::npos ||
          name->find('\\') != std::string::npos)
        e.report(
            diags, sctx,
            "a scene name must be a file name (not empty, without '/'), found " + e.describe());
      else if (std::find(scenes_.begin(), scenes_.end(), *name) != scenes_.end())
        e.report(diags, sctx, "scene " + inQuotes(*name) + " is listed twice");
      else
        scenes_.push_back(*name);
    }
    // Tests the list as written, not scenes_: a list whose names were all rejected has already
    // been reported entry by entry.
    if (list.size() == 0)
      list.report(diags, sctx, "a build needs at least one scene (the first opens the game)");
  }

  // A `settings:` key with nothing after it counts as absent; `assets` below is treated the same
  // way.
  if (YamlNode map = root.get("settings"); map && !map.isNull()) {
    const DiagnosticContext ctx{{}, {}, "settings"};
    if (map.expectMap(diags, ctx, "a mapping of setting names to texts")) {
      map.checkKeys(settingKeys(), diags, ctx);
      for (const YamlNode::Entry& e : map.entries()) {
        // Unknown keys are left to checkKeys above; skipping them here keeps them out of
        // settings_.
        if (!isSetting(e.key.text())) continue;
        const DiagnosticContext field = ctx.withField("settings." + e.key.text());
        auto v = e.value.readString(diags, field);
        if (!v) continue;
        // An empty answer means the value is acceptable. For example, a publisher id of 31
        // hexadecimal digits yields "32 hexadecimal characters", is reported, and is not stored.
        if (std::string expected = settingForm(e.key.text(), *v); !expected.empty()) {
          e.value.report(diags, field, "expected " + expected + ", found " + e.value.describe());
          continue;
        }
        settings_[e.key.text()] = *v;
      }
    }
  }

  std::vector<std::shared_ptr<const AssetFile>> files;
  if (YamlNode list = root.get("assets"); list && !list.isNull()) {
    const DiagnosticContext ctx{{}, {}, "assets"};
    if (list.expectSequence(diags, ctx, "a list of asset file paths")) {
      for (const YamlNode& e : list.elements()) {
        auto rel = e.readString(diags, ctx);
        if (!rel) continue;
        // Asset paths are relative to the build file's folder, not to the working directory.
        const fs::path path = (dir_ / *rel).lexically_normal();
        std::error_code ec;
        // Testing first lets the error point at the entry in the build file that names the missing
        // asset file.
        if (!fs::is_regular_file(path, ec)) {
          e.report(diags, ctx, "cannot read the asset file " + inQuotes(path.string()));
          continue;
        }
        if (auto f = assetFile(path, path.string(), diags)) files.push_back(std::move(f));
      }
    }
  }
  // Links whatever could be read even after earlier errors, so that linking errors are reported in
  // the same run; the count test below still makes the build fail. The null base means that this
  // set stands on no other.
  assets_ = AssetSet::link(std::move(files), nullptr, diags);
  return diags.count() == before;
}

std::shared_ptr<const AssetFile> FileGameBuild::assetFile(const fs::path& path,
                                                          const std::string& display,
                                                          Diagnostics& diags) {
  // The stamp is taken before the file is read: if the file is saved in between, the stored stamp
  // is the older one and the next call reads it again.
  const FileStamp stamp = FileStamp::of(path);
  AssetEntry& entry = assetCache_[cacheKey(path)];
  // Without the `exists` test, a missing file would match the blank entry that the look-up above
  // has just created, and null would come back with no error.
  if (stamp.exists && entry.stamp == stamp) {
    replay(entry.errors, diags);
    return entry.file;
  }
  // Collects this file's messages apart from the caller's, so that exactly these are kept and
  // replayed.
  Diagnostics local;
  YamlDocument doc = YamlDocument::fromFile(path, local, {}, display);
  std::shared_ptr<const AssetFile> file;
  if (doc.root()) file = AssetFile::read(doc.root(), display, local);
  // A document with errors gives no asset file, even if AssetFile::read could make something of
  // it.
  if (!doc.ok()) file = nullptr;
  entry = AssetEntry{stamp, file, local.all()};
  replay(entry.errors, diags);
  return file;
}

std::shared_ptr<const SceneDescription> FileGameBuild::describe(const fs::path& path,
                                                                const std::string& name,
                                                                Diagnostics& diags) {
  const FileStamp stamp = FileStamp::of(path);
  const std::string key = cacheKey(path);
  if (auto it = sceneCache_.find(key); it != sceneCache_.end() && stamp.exists) {
    SceneEntry& e = it->second;
    bool fresh = e.stamp == stamp && e.name == name;
    // One changed asset file is enough to make the scene stale. An asset file missing both then
    // and now still matches; once it appears, `exists` differs and the scene is read again.
    for (const auto& [file, fileStamp] : e.assetFiles)
      fresh = fresh && FileStamp::of(file) == fileStamp;
    if (fresh) {
      replay(e.errors, diags);
      return e.desc;
    }
  }

  SceneEntry entry;
  entry.stamp = stamp;
  entry.name = name;
  Diagnostics local;
  YamlDocument doc = YamlDocument::fromFile(path, local, {}, path.string());
  SceneReadOptions options;
  options.expectedName = name;
  options.types = &types_;
  // The build's own asset files are not stamped per scene, since assets_ is set once in read and
  // shared by the scenes.
  options.buildAssets = assets_;
  options.directory = path.parent_path();
  // Captures the local `entry` by reference, so the callback is usable only during this call and
  // before `entry` is moved into the cache.
  options.readAssetFile = [this, &entry](const fs::path& p, const std::string& display,
                                         Diagnostics& d) {
    // Recorded before the reading and whether or not it succeeds, so repairing a broken asset file
    // makes the scene stale.
    entry.assetFiles.emplace_back(p, FileStamp::of(p));
    return assetFile(p, display, d);
  };
  entry.desc = SceneReader::read(doc, options, local);
  entry.errors = local.all();
  replay(entry.errors, diags);
  // Copied out first, because the next line moves `entry` into the cache.
  auto desc = entry.desc;
  // A scene file that was missing when stamped is not kept, so the next request tries the disk
  // again.
  if (stamp.exists) sceneCache_[key] = std::move(entry);
  return desc;
}

bool looksLikeScene(const YamlNode& root) {
  return root.isMap() && (root.has("scene") || root.has("objects") || root.has("templates"));
}

/// A build.yaml in `dir` or the folder above it, or an empty path.
fs::path nearbyBuild(const fs::path& dir) {
  std::error_code ec;
  // The file's own folder comes first, so the nearer build file wins.
  for (fs::path d : {dir, dir.parent_path()})
    if (fs::is_regular_file(d / "build.yaml", ec)) return d / "build.yaml";
  return {};
}

}  // namespace

std::shared_ptr<GameBuild> GameBuild::open(const fs::path& buildFile, const TypeRegistry& types,
                                           Diagnostics& diags) {
  // make_shared is required: install calls weak_from_this, which gives an empty pointer for an
  // object no shared_ptr owns.
  auto build = std::make_shared<FileGameBuild>(buildFile, types);
  if (!build->read(diags)) return nullptr;
  return build;
}

bool checkFile(const fs::path& file, const TypeRegistry& types, Diagnostics& diags,
               CheckTally* tally) {
  const std::size_t before = diags.count();
  // This first parse reports syntax errors and decides the kind of file. A build file, or a scene
  // checked against its build, is parsed again by the code that handles it.
  YamlDocument doc = YamlDocument::fromFile(file, diags, {}, file.string());
  const YamlNode root = doc.root();
  if (!root || !doc.ok()) return false;

  if (root.isMap() && root.has("scenes")) {
    auto build = GameBuild::open(file, types, diags);
    const bool ok = build && build->checkAll(diags);
    // The cast holds because GameBuild::open makes nothing but FileGameBuild objects.
    if (build && tally) std::static_pointer_cast<FileGameBuild>(build)->addTo(*tally);
    // A build that could not be opened still counts as one build file looked at.
    if (!build && tally) tally->builds.insert(cacheKey(file));
    return ok;
  }

  // A file in a build's scenes folder is a scene whatever it holds (an empty one too).
  const fs::path dir = file.parent_path();
  std::error_code ec;
  // A bare `level1.yaml` has an empty parent path, so the absolute path is needed to see that the
  // working directory is a `scenes` folder. When the given path already shows the folder, it is
  // kept as written.
  const fs::path folder = dir.filename() == "scenes" ? dir : fs::absolute(file, ec).parent_path();
  const bool inScenes = folder.filename() == "scenes";
  if (inScenes || looksLikeScene(root)) {
    const std::string name = file.stem().string();
    if (inScenes) {
      const fs::path buildFile = folder.parent_path() / "build.yaml";
      if (fs::is_regular_file(buildFile, ec)) {
        auto build =
            std::static_pointer_cast<FileGameBuild>(GameBuild::open(buildFile, types, diags));
        if (!build) return false;
        // Calls describe directly instead of checkScene, so a scene that the build file does not
        // list yet can be checked too.
        const bool ok = build->describe(file, name, diags) != nullptr;
        if (tally) build->addSceneTo(file, *tally);
        return ok;
      }
    }
    SceneReadOptions options;
    options.expectedName = name;
    options.types = &types;
    options.directory = dir;
    // Stands in for FileGameBuild::assetFile when there is no build: nothing is cached, and
    // messages go straight to the caller. The file is tallied before reading, so a broken one
    // counts as well.
    options.readAssetFile = [tally](const fs::path& p, const std::string& display, Diagnostics& d) {
      if (tally) tally->assetFiles.insert(cacheKey(p));
      YamlDocument assetDoc = YamlDocument::fromFile(p, d, {}, display);
      auto f = assetDoc.root() ? AssetFile::read(assetDoc.root(), display, d) : nullptr;
      return assetDoc.ok() ? f : nullptr;
    };
    auto desc = SceneReader::read(doc, options, diags);
    if (tally) {
      tally->scenes.insert(cacheKey(file));
      if (desc) tally->templates[cacheKey(file)] = countTemplates(*desc);
    }
    return desc != nullptr;
  }

  if (tally) tally->assetFiles.insert(cacheKey(file));
  std::shared_ptr<const AssetSet> base;
  if (fs::path buildFile = nearbyBuild(file.parent_path()); !buildFile.empty()) {
    auto build = std::static_pointer_cast<FileGameBuild>(GameBuild::open(buildFile, types, diags));
    // Without a working build the asset file cannot be judged against the build's assets, so the
    // build's errors decide the result.
    if (!build) return false;
    base = build->assets();
    // One of the build's own asset files has been checked by opening the build.
    for (const auto& f : base->files())
      if (cacheKey(f->file()) == cacheKey(file)) return true;
  }
  auto assets = AssetFile::read(root, file.string(), diags);
  // The linked set is thrown away; linking is done only for the errors it reports, which the count
  // test below picks up.
  if (assets) AssetSet::link({assets}, base, diags);
  return diags.count() == before;
}

std::string CheckTally::summary() const {
  // Adds up the counts per scene file: 2 in one scene and 7 in another give "9 templates".
  int templateCount = 0;
  for (const auto& [scene, n] : templates) templateCount += n;
  std::string out;
  // Skips kinds with a count of zero and puts a comma only after earlier text: 1 scene, 0 asset
  // files and 3 templates give "1 scene, 3 templates".
  auto part = [&out](std::size_t n, const char* one, const char* many) {
    if (n == 0) return;
    out += (out.empty() ? "" : ", ") + std::to_string(n) + " " + (n == 1 ? one : many);
  };
  part(scenes.size(), "scene", "scenes");
  part(assetFiles.size(), "asset file", "asset files");
  part(static_cast<std::size_t>(templateCount), "template", "templates");
  part(builds.size(), "build file", "build files");
  return out.empty() ? "nothing" : out;
}

}  // namespace sf
