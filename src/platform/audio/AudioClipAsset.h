#pragma once
// A sound as an asset (`clip: punch`); only its length matters headless.

#include <string>

#include "platform/core/Asset.h"

namespace sf {

class AudioClipAsset : public Asset {
 public:
  static constexpr const char* kAssetKind = "audio";
  AudioClipAsset(std::string name, double length) : Asset(std::move(name)), length_(length) {}
  const char* kind() const override { return kAssetKind; }
  /// Seconds.
  double length() const { return length_; }

 private:
  double length_;
};

}  // namespace sf
