#include "missions/WheenRotate.h"

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"

namespace sf {

SF_DEFINE_COMPONENT(WheenRotate)

void WheenRotate::describe(TypeBuilder<WheenRotate>& t) {
  t.summary("Spins its object about its own x axis.");
  t.field("speed", &WheenRotate::speed);
}

void WheenRotate::onUpdate() {
  const float degrees = speed * static_cast<float>(runtime().deltaTime());
  SceneObject& o = sceneObject();
  // About the object's own axis: the turn comes before the object's rotation.
  o.setLocalRotation(o.localRotation() * math::euler({degrees, 0.0f, 0.0f}));
}

}  // namespace sf
