/*
 * Steers an object a fixed step per frame toward the scene object that onEnable finds by name and
 * onUpdate then follows.
 */
#include "weapons/BulletTarget.h"

#include "platform/core/Scene.h"

namespace sf {

SF_DEFINE_COMPONENT(BulletTarget)

void BulletTarget::describe(TypeBuilder<BulletTarget>& t) {
  t.summary("Moves its object toward the object named \"Target\", 0.05 units a frame.");
  t.state("Target", &BulletTarget::Target);
}

void BulletTarget::onEnable() { Target = scene().find("Target"); }

void BulletTarget::onUpdate() {
  SceneObject* target = Target.get();
  // A failed lookup leaves the reference empty, so the frame is skipped.
  if (!target) return;
  sceneObject().setPosition(math::moveTowards(sceneObject().position(), target->position(), 0.05f));
}

}  // namespace sf
