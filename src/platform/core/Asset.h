#pragma once
// Assets: clips, audio clips, animator controllers. They are loaded once, live as long as
// the runtime's asset library, and are referred to by `Ref<T>` fields by name in scene data.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/HandleRegistry.h"

namespace sf {

class Asset : public Referenceable {
 public:
  explicit Asset(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  /// The asset's kind as scene data names it: "clip", "audio", "animator".
  virtual const char* kind() const = 0;
  /// The file that defines it ("" for assets made in code). Two files may define assets of
  /// the same kind and name; each scene sees the ones of the files it names.
  const std::string& origin() const { return origin_; }
  void setOrigin(std::string origin) { origin_ = std::move(origin); }

 private:
  std::string name_;
  std::string origin_;
};

/// Owns assets; looks them up by kind, name and defining file. An addition of an asset
/// already there (same kind, name and file) replaces nothing: files are read once and cached.
class AssetLibrary {
 public:
  /// Adds an asset and returns it (or the one already there under that kind, name and file).
  Asset& add(std::unique_ptr<Asset> asset);
  /// The asset of this kind and name defined by `origin`.
  Asset* find(std::string_view kind, std::string_view name, std::string_view origin) const;
  /// The first asset of this kind and name, whatever file defines it.
  Asset* find(std::string_view kind, std::string_view name) const;
  template <class T>
  T* find(std::string_view name) const {
    return static_cast<T*>(find(T::kAssetKind, name));
  }
  /// Names of every asset of a kind, for suggestions in error messages.
  std::vector<std::string> names(std::string_view kind) const;
  size_t size() const { return assets_.size(); }

 private:
  std::vector<std::unique_ptr<Asset>> assets_;
};

}  // namespace sf
