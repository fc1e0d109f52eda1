#pragma once
// The character kit's projectile controller, on a bullet template beside its physics body
// and collider. The gun that fires the bullet prepares it (shooter, ignored tags, hit layers,
// the damage record's sender, start position, damage and drop-off distances); the bullet's
// body flies, and on its first contact with a collider on the hit layers whose tag is not
// ignored the controller hands its damage record to what it hit (`damage::apply` on the hit
// collider's object) and, with `destroyOnHit`, removes the bullet.
//
// Damage falls off with the distance flown from the start position when `damageByDistance`
// is set: `maxDamage` up to `dropOffStart`, `minDamage` from `dropOffEnd` on, and a straight
// line between the two, rounded down. Without it every hit carries `maxDamage`.
//
// When it starts, the bullet is set to pass through the colliders of the active objects that
// carry one of its ignored tags (and of their children): it neither touches nor stops at its
// shooter.

#include <string>
#include <vector>

#include "platform/core/LayerMask.h"
#include "platform/core/TypeBuilder.h"
#include "platform/kit/DamageRecord.h"
#include "platform/kit/Firearm.h"

namespace sf {

class ProjectileController : public Behaviour {
  SF_COMPONENT(ProjectileController, Behaviour)
 public:
  static void describe(TypeBuilder<ProjectileController>& t);

  // Authored on the template.
  bool damageByDistance = true;
  /// Velocity change given to a hit dynamic body along the bullet's flight, per unit of mass.
  float forceMultiplier = 1.0f;
  bool destroyOnHit = true;
  /// Seconds after which a bullet that hit nothing is removed (0 keeps it).
  float lifetime = 5.0f;

  // Prepared by the gun.
  Ref<SceneObject> shooterTransform;
  LayerMask hitLayer = LayerMask::all();
  Vec3 startPosition{0.0f};
  int maxDamage = 0;
  int minDamage = 0;
  float dropOffStart = 8.0f;
  float dropOffEnd = 50.0f;
  /// The record handed to what the bullet hits; its value is set at the hit.
  DamageRecord damage;

  /// Tags that the bullet passes through (the gun's list object).
  const TagList& ignoreTags() const { return ignoreTags_; }
  void setIgnoreTags(const TagList& tags) { ignoreTags_ = tags; }
  /// The damage of a hit `distance` units from the start position.
  int damageAt(float distance) const;

  void onStart() override;
  void onCollisionEnter(const Collision& collision) override;

 private:
  std::vector<std::string> ignoreTagList() const;
  void setIgnoreTagList(std::vector<std::string> tags);
  TagList ignoreTags_;
  bool hit_ = false;
};

}  // namespace sf
