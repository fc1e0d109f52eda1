#pragma once
// The minimap icon of its scene object. Headless there is no map: the item records whether its
// icon has been removed, for the game's rules and for checks (`iconRemoved` reads it by name).
// A removal that is not immediate takes effect at the end of the frame; an object hidden or
// destroyed before then has its icon removed when it goes.

#include "platform/core/TypeBuilder.h"

namespace sf {

class MinimapItem : public Behaviour {
  SF_COMPONENT(MinimapItem, Behaviour)
 public:
  static void describe(TypeBuilder<MinimapItem>& t);

  /// Removes the icon: at once when `immediate`, else at the end of this frame.
  void removeIcon(bool immediate);
  bool iconRemoved() const { return removed_; }
  /// A removal waits for the end of the frame.
  bool removalPending() const { return pending_; }

  /// Removes the icon of `object`'s MinimapItem; a warning, and false, when it has none.
  static bool removeIconOf(SceneObject& object, bool immediate);

  void onDisable() override;

 private:
  void removeIconOp() { removeIcon(false); }
  void removeIconNowOp() { removeIcon(true); }
  Sequence removeAtEndOfFrame();

  bool removed_ = false;
  bool pending_ = false;
};

}  // namespace sf
