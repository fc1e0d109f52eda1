/*
 * Joins parsed asset files into one linked set and hands the finished assets to a library. `link`
 * drops repeated files, looks for clashing names, and then fills clip pointers into copies of the
 * animator controllers. Lookups by kind and name search the set's own files first and then follow
 * the chain of bases. A set is shared as const once linked, so several sets can stand on one base.
 * `install` goes the other way along that chain, base first.
 */
#include "platform/io/AssetSet.h"

#include <utility>

#include "platform/anim/AnimatorControllerAsset.h"
#include "platform/anim/ClipAsset.h"
#include "platform/audio/AudioClipAsset.h"
#include "platform/core/Asset.h"
#include "platform/core/Diagnostics.h"

namespace sf {

namespace {

// The clash check in `link`, `definingFile` and `names` all go through this function, so a kind of
// asset left out here would be invisible to them.
template <class F>
void forEachAsset(const AssetFile& f, F&& fn) {
  for (const auto& c : f.clips()) fn(ClipAsset::kAssetKind, c.clip->name, c.at);
  for (const auto& a : f.audio()) fn(AudioClipAsset::kAssetKind, a.name, a.at);
  for (const auto& a : f.animators())
    fn(AnimatorControllerAsset::kAssetKind, a.controller->name, a.at);
}

// The first match wins, in file order and then base by base. `out` receives shared ownership
// before the raw pointer is returned as the found flag; on a miss `out` is left untouched.
const Clip* findClip(const AssetSet& set,
                     const std::vector<std::shared_ptr<const AssetFile>>& files,
                     std::string_view name, std::shared_ptr<const Clip>* out) {
  for (const auto& f : files)
    for (const auto& c : f->clips())
      if (c.clip->name == name) return *out = c.clip, c.clip.get();
  if (set.base()) return findClip(*set.base(), set.base()->files(), name, out);
  return nullptr;
}

}  // namespace

std::shared_ptr<const AssetSet> AssetSet::link(std::vector<std::shared_ptr<const AssetFile>> files,
                                               std::shared_ptr<const AssetSet> base,
                                               Diagnostics& diags) {
  auto set = std::make_shared<AssetSet>();
  set->base_ = std::move(base);
  // `diags` may already hold entries from earlier work, so success is judged by whether the count
  // grew, not by whether it is zero.
  const std::size_t before = diags.count();
  // A file named twice (or already in the base) is the same file: it joins once.
  std::vector<std::shared_ptr<const AssetFile>> unique;
  // Sameness here is pointer identity: one path read into two AssetFile objects counts as two
  // files, and their assets would then clash with each other.
  for (auto& f : files) {
    bool seen = false;
    for (const AssetSet* s = set->base_.get(); s && !seen; s = s->base_.get())
      for (const auto& g : s->files_) seen = seen || g == f;
    for (const auto& g : unique) seen = seen || g == f;
    if (!seen) unique.push_back(std::move(f));
  }
  files = std::move(unique);

  // A kind and name must name one asset across the base and every file of the set.
  for (std::size_t i = 0; i < files.size(); ++i) {
    // The base is asked first and then the earlier files, so the error lands on the later
    // definition and names the earliest. If files A, B and C all define clip `x` and the base does
    // not, B and C are each reported against A.
    forEachAsset(*files[i], [&](const char* kind, const std::string& name, FilePosition at) {
      const AssetFile* first = set->base_ ? set->base_->definingFile(kind, name) : nullptr;
      for (std::size_t j = 0; j < i && !first; ++j)
        forEachAsset(*files[j], [&](const char* k, const std::string& n, FilePosition) {
          // The string_view makes this compare the text of the kinds; two bare `const char*` would
          // compare addresses.
          if (!first && n == name && std::string_view(k) == kind) first = files[j].get();
        });
      if (first)
        diags.add(files[i]->file(), at.line, at.column, {},
                  std::string(kind) + " '" + name + "' is already defined in " + first->file() +
                      " (an asset's kind and name must name one asset)");
    });
  }
  // Has to happen before the linking below, because `findClip` and `names` read `files_`.
  set->files_ = std::move(files);

  for (const auto& f : set->files_) {
    for (const AssetFile::AnimatorEntry& a : f->animators()) {
      // The file's controller is const and shared with whatever else uses that file, so the clips
      // go into a copy that belongs to this set.
      auto controller = std::make_shared<AnimatorController>(*a.controller);
      for (const AssetFile::StateClip& sc : a.stateClips) {
        std::shared_ptr<const Clip> clip;
        if (!findClip(*set, set->files_, sc.clip, &clip)) {
          const std::vector<std::string> known = set->names(ClipAsset::kAssetKind);
          diags.add(f->file(), sc.at.line, sc.at.column,
                    {"animator '" + controller->name + "'", {}, "clip"},
                    withSuggestions("unknown clip '" + sc.clip + "'", sc.clip, known));
          // Going on to the next state lets one call report all the unknown clip names.
          continue;
        }
        // The layer and state numbers recorded in the file index the copy directly, so the copy
        // must keep the layers and states in the file's order.
        controller->layers[sc.layer].states[sc.state].clip = std::move(clip);
      }
      set->animators_.push_back(std::move(controller));
    }
  }
  if (diags.count() != before) return nullptr;
  return set;
}

// For an asset missing from this set's own files the answer comes from the nearest base that
// defines it.
const AssetFile* AssetSet::definingFile(std::string_view kind, std::string_view name) const {
  for (const auto& f : files_) {
    bool found = false;
    forEachAsset(*f, [&](const char* k, const std::string& n, FilePosition) {
      found = found || (n == name && kind == k);
    });
    if (found) return f.get();
  }
  return base_ ? base_->definingFile(kind, name) : nullptr;
}

bool AssetSet::has(std::string_view kind, std::string_view name) const {
  return definingFile(kind, name) != nullptr;
}

std::vector<std::string> AssetSet::names(std::string_view kind) const {
  std::vector<std::string> out = base_ ? base_->names(kind) : std::vector<std::string>{};
  for (const auto& f : files_)
    forEachAsset(*f, [&](const char* k, const std::string& n, FilePosition) {
      if (kind == k) out.push_back(n);
    });
  return out;
}

// Installing the base first means its assets are already in the library when this set's own are
// offered.
void AssetSet::install(AssetLibrary& library) const {
  if (base_) base_->install(library);
  auto put = [&library](std::unique_ptr<Asset> asset, const std::string& file) {
    if (library.find(asset->kind(), asset->name(), file)) return;
    // The origin is set while `asset` is still owned here; the next line gives it away.
    asset->setOrigin(file);
    library.add(std::move(asset));
  };
  for (const auto& f : files_) {
    for (const auto& c : f->clips()) put(std::make_unique<ClipAsset>(c.clip), f->file());
    for (const auto& a : f->audio())
      put(std::make_unique<AudioClipAsset>(a.name, a.length), f->file());
  }
  // Animators come from `animators_`, not from the files, because those copies have their clips
  // filled in. The defining file is looked up again just to record the origin.
  for (const auto& a : animators_)
    if (const AssetFile* f = definingFile(AnimatorControllerAsset::kAssetKind, a->name))
      put(std::make_unique<AnimatorControllerAsset>(a), f->file());
}

}  // namespace sf
