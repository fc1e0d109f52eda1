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

 private:
  std::string name_;
};

/// Owns assets; looks them up by kind and name. Later additions of the same kind and
/// name replace nothing: the first one stays (files are read once and cached).
class AssetLibrary {
 public:
  /// Adds an asset and returns it (or the one already there under that kind and name).
  Asset& add(std::unique_ptr<Asset> asset);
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
