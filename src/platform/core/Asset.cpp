/*
 * Keeps assets in one vector in order of addition and answers lookups by scanning it from the
 * front, so the two-key find returns the earliest match. add runs the three-key find first, which
 * is what stops a kind, name and origin from being stored twice.
 */
#include "platform/core/Asset.h"

namespace sf {

Asset& AssetLibrary::add(std::unique_ptr<Asset> asset) {
  // On a match the asset passed in is destroyed at return, so callers must go on with the returned
  // reference.
  if (Asset* existing = find(asset->kind(), asset->name(), asset->origin())) return *existing;
  assets_.push_back(std::move(asset));
  return *assets_.back();
}

Asset* AssetLibrary::find(std::string_view kind, std::string_view name,
                          std::string_view origin) const {
  for (const auto& a : assets_)
    if (a->name() == name && a->origin() == origin && kind == a->kind()) return a.get();
  return nullptr;
}

Asset* AssetLibrary::find(std::string_view kind, std::string_view name) const {
  for (const auto& a : assets_)
    if (a->name() == name && kind == a->kind()) return a.get();
  return nullptr;
}

std::vector<std::string> AssetLibrary::names(std::string_view kind) const {
  std::vector<std::string> out;
  for (const auto& a : assets_)
    if (kind == a->kind()) out.push_back(a->name());
  return out;
}

}  // namespace sf
