#pragma once
// The assets a scene sees: the build's asset files (the base set) and then the scene's own.
// Linking a set resolves its animator states' clip names against every clip of the set and
// its base, and makes the finished assets. Within one set and its base a kind and name
// name one asset: a second definition in another file is an error.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/anim/Clip.h"
#include "platform/io/AssetFile.h"

namespace sf {

class AssetLibrary;
class Diagnostics;

class AssetSet {
 public:
  /// Links `files` (in order) on top of `base` (null for none). Returns null with every
  /// error in `diags` when a clip name is unknown or an asset is defined twice.
  static std::shared_ptr<const AssetSet> link(std::vector<std::shared_ptr<const AssetFile>> files,
                                              std::shared_ptr<const AssetSet> base,
                                              Diagnostics& diags);

  /// Whether this set or its base holds an asset of `kind` ("clip", "audio", "animator").
  bool has(std::string_view kind, std::string_view name) const;
  /// The file that defines the asset, or null.
  const AssetFile* definingFile(std::string_view kind, std::string_view name) const;
  /// Names of every asset of `kind` in the base and this set, for suggestions.
  std::vector<std::string> names(std::string_view kind) const;
  /// This set's own files (not the base's).
  const std::vector<std::shared_ptr<const AssetFile>>& files() const { return files_; }
  const std::shared_ptr<const AssetSet>& base() const { return base_; }

  /// Adds the assets of the base and of this set to `library`; ones it already holds under
  /// the same kind and name stay as they are.
  void install(AssetLibrary& library) const;

 private:
  std::shared_ptr<const AssetSet> base_;
  std::vector<std::shared_ptr<const AssetFile>> files_;
  std::vector<std::shared_ptr<const AnimatorController>> animators_;  // linked, in file order
};

}  // namespace sf
