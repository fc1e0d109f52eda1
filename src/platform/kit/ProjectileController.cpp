/*
 * Carries one bullet from its start to its first effective hit. At start it schedules its own
 * removal and tells its physics body to ignore colliders of objects with ignored tags; on contact
 * it works out the damage for the distance flown, pushes a dynamic body and passes the record on.
 * The shooter's values, ignored tags included, must be in place before the start, because the
 * physics exclusions are set up once there.
 */
#include "platform/kit/ProjectileController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Scene.h"
#include "platform/kit/DamageRoles.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsBody.h"

namespace sf {

namespace {

void collidersBelow(const SceneObject& o, std::vector<Collider*>& out) {
  o.getComponents<Collider>(out);
  for (const SceneObject* child : o.children()) collidersBelow(*child, out);
}

}  // namespace

SF_DEFINE_COMPONENT(ProjectileController)

void ProjectileController::describe(TypeBuilder<ProjectileController>& t) {
  t.summary(
      "The kit's projectile controller: hands its damage record, fallen off with the distance "
      "flown, to the first collider it hits on its hit layers.");
  t.field("damageByDistance", &ProjectileController::damageByDistance);
  t.field("forceMultiplier", &ProjectileController::forceMultiplier);
  t.field("destroyOnHit", &ProjectileController::destroyOnHit);
  t.field("lifetime", &ProjectileController::lifetime);
  t.state("shooterTransform", &ProjectileController::shooterTransform);
  t.state("hitLayer", &ProjectileController::hitLayer);
  t.state("startPosition", &ProjectileController::startPosition);
  t.state("maxDamage", &ProjectileController::maxDamage);
  t.state("minDamage", &ProjectileController::minDamage);
  t.state("dropOffStart", &ProjectileController::dropOffStart);
  t.state("dropOffEnd", &ProjectileController::dropOffEnd);
  t.property<std::vector<std::string>>("ignoreTags", &ProjectileController::ignoreTagList,
                                       &ProjectileController::setIgnoreTagList, false);
}

std::vector<std::string> ProjectileController::ignoreTagList() const {
  return ignoreTags_ ? *ignoreTags_ : std::vector<std::string>{};
}

// Makes a new list instead of editing the current one, so a holder of the old shared list sees no
// change.
void ProjectileController::setIgnoreTagList(std::vector<std::string> tags) {
  ignoreTags_ = std::make_shared<std::vector<std::string>>(std::move(tags));
}

int ProjectileController::damageAt(float distance) const {
  if (!damageByDistance || distance <= dropOffStart) return maxDamage;
  // Also covers an empty or reversed range, which keeps the division below from having a zero
  // divisor.
  if (distance >= dropOffEnd || dropOffEnd <= dropOffStart) return minDamage;
  // With damage 25 to 10 over distances 8 to 50, a hit at 29 gives t = 21/42 = 0.5 and 17.5,
  // floored to 17.
  const float t = (distance - dropOffStart) / (dropOffEnd - dropOffStart);
  return static_cast<int>(
      std::floor(static_cast<float>(maxDamage) + static_cast<float>(minDamage - maxDamage) * t));
}

void ProjectileController::onStart() {
  if (lifetime > 0.0f) scene().destroy(sceneObject(), lifetime);
  // The bullet passes through the colliders of objects with an ignored tag (its shooter).
  PhysicsBody* body = getComponent<PhysicsBody>();
  if (!body || !ignoreTags_) return;
  std::vector<SceneObject*> tagged;
  std::vector<Collider*> colliders;
  for (const std::string& tag : *ignoreTags_) {
    tagged.clear();
    scene().findAllWithTag(tag, tagged);
    for (SceneObject* o : tagged) {
      colliders.clear();
      // Children are excluded whatever their own tag, while the tag test in onCollisionEnter looks
      // only at the object that was hit.
      collidersBelow(*o, colliders);
      for (Collider* c : colliders) body->ignoreCollisionsWith(*c);
    }
  }
}

void ProjectileController::onCollisionEnter(const Collision& collision) {
  if (hit_ || !collision.sceneObject) return;
  SceneObject& other = *collision.sceneObject;
  if (ignoreTags_ &&
      std::find(ignoreTags_->begin(), ignoreTags_->end(), other.tag()) != ignoreTags_->end())
    return;
  // Set before the layer test: the first contact that is not ignored uses the bullet up even off
  // the hit layers, and a bullet that stays in the scene cannot deal damage twice.
  hit_ = true;
  if (hitLayer.contains(other.layer())) {
    const Vec3 point =
        collision.contactCount > 0 ? collision.contact().point : sceneObject().position();
    damage.damageValue = damageAt(math::distance(point, startPosition));
    damage.hitPosition = point;
    damage.receiver = &other;
    if (PhysicsBody* body = collision.body; body && body->isDynamic() && forceMultiplier != 0.0f) {
      const PhysicsBody* own = getComponent<PhysicsBody>();
      const Vec3 flight = own ? math::normalized(own->velocity()) : sceneObject().forward();
      body->addVelocityChange(flight * forceMultiplier);
    }
    damage::apply(other, damage);
  }
  if (destroyOnHit) scene().destroy(sceneObject());
}

}  // namespace sf
