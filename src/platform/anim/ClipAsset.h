#pragma once
// A clip as an asset that scene fields refer to by name (`animation: pickup`).

#include <memory>

#include "platform/anim/Clip.h"
#include "platform/core/Asset.h"

namespace sf {

class ClipAsset : public Asset {
 public:
  static constexpr const char* kAssetKind = "clip";
  explicit ClipAsset(std::shared_ptr<const Clip> clip)
      : Asset(clip->name), clip_(std::move(clip)) {}
  const char* kind() const override { return kAssetKind; }
  /// Seconds.
  double length() const { return clip_->length; }
  const std::shared_ptr<const Clip>& clip() const { return clip_; }

 private:
  std::shared_ptr<const Clip> clip_;
};

}  // namespace sf
