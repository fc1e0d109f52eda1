#include "platform/services/MinimapItem.h"

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

namespace sf {

SF_DEFINE_COMPONENT(MinimapItem)

void MinimapItem::describe(TypeBuilder<MinimapItem>& t) {
  t.summary("the minimap icon of its object");
  t.state("iconRemoved", &MinimapItem::removed_);
  t.op("removeIcon", &MinimapItem::removeIconOp);
  t.op("removeIconNow", &MinimapItem::removeIconNowOp);
}

void MinimapItem::removeIcon(bool immediate) {
  if (removed_) return;
  if (immediate || !sceneObject().activeInHierarchy()) {
    // A hidden object runs no sequences; its icon is not shown either, so it goes now.
    removed_ = true;
    pending_ = false;
    return;
  }
  if (pending_) return;
  pending_ = true;
  startNamed(removeAtEndOfFrame(), "removeIcon");
}

Sequence MinimapItem::removeAtEndOfFrame() {
  co_await endOfFrame();
  removed_ = true;
  pending_ = false;
}

void MinimapItem::onDisable() {
  // Hiding ends the waiting sequence; finish the removal it was waiting to make.
  if (pending_) {
    removed_ = true;
    pending_ = false;
  }
}

bool MinimapItem::removeIconOf(SceneObject& object, bool immediate) {
  if (auto* item = object.getComponent<MinimapItem>()) {
    item->removeIcon(immediate);
    return true;
  }
  object.scene().runtime().log().warning("'" + object.path() + "' has no MinimapItem to remove",
                                         object.path());
  return false;
}

}  // namespace sf
