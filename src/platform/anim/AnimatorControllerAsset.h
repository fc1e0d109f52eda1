/*
 * Wraps a controller as a shared, read-only asset, so that playbacks made from it can use the same
 * data.
 */
#pragma once
// An animator controller as an asset (`controller: player`).

#include <memory>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Asset.h"

namespace sf {

class AnimatorControllerAsset : public Asset {
 public:
  static constexpr const char* kAssetKind = "animator";
  // The pointer must not be null, as its name is read here. The base is initialised before the
  // member, so that read happens before the pointer is moved from.
  explicit AnimatorControllerAsset(std::shared_ptr<const AnimatorController> controller)
      : Asset(controller->name), controller_(std::move(controller)) {}
  const char* kind() const override { return kAssetKind; }
  const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

 private:
  std::shared_ptr<const AnimatorController> controller_;
};

}  // namespace sf
