/*
 * Turns a shot into sound, light, particles and bullets, and keeps the count of rounds that pays
 * for it. Both `ShootEffect` overloads settle the sender and meet in `HandleShotEffet`, which
 * plays the effects and calls `fire` for each bullet; `fire` fills in the bullet's controller and
 * `ShootBullet` launches it after a short wait. `item` decides which store of rounds is read and
 * changed, so equipping and unequipping switch the count over. `takenBy` has to come before the
 * first shot, because its tags, layer and shooter are handed to the bullets as they spawn.
 */
#include "weapons/vShooterWeapon.h"

#include <algorithm>

#include "platform/audio/AudioClipAsset.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/kit/ProjectileController.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/services/Camera.h"
#include "platform/services/Light.h"
#include "platform/services/ParticleEffect.h"

namespace sf {

SF_DEFINE_COMPONENT(vShooterWeapon)

void vShooterWeapon::describe(TypeBuilder<vShooterWeapon>& t) {
  t.summary(
      "The gun in the player's right hand: rounds and clip, fire rate, dispersion, bullets, "
      "muzzle effects, reload and empty-clip effects, scope.");
  // The strings are the names authored data uses, so renaming a member must leave its string as it
  // is.
  t.field("automaticWeapon", &vShooterWeapon::automaticWeapon);
  t.field("shootFrequency", &vShooterWeapon::shootFrequency);
  t.field("clipSize", &vShooterWeapon::clipSize);
  t.field("ammo", &vShooterWeapon::ammo);
  t.field("ammoID", &vShooterWeapon::ammoID);
  t.field("moveSetID", &vShooterWeapon::moveSetID);
  t.field("upperBodyID", &vShooterWeapon::upperBodyID);
  t.field("attackID", &vShooterWeapon::attackID);
  t.field("reloadID", &vShooterWeapon::reloadID);
  t.field("alignRightHandToAim", &vShooterWeapon::alignRightHandToAim);
  t.field("alignRightUpperArmToAim", &vShooterWeapon::alignRightUpperArmToAim);
  t.field("raycastAimTarget", &vShooterWeapon::raycastAimTarget);
  t.field("useIkOnIdle", &vShooterWeapon::useIkOnIdle);
  t.field("useIkOnFree", &vShooterWeapon::useIkOnFree);
  t.field("useIkOnStrafe", &vShooterWeapon::useIkOnStrafe);
  t.field("useIkAttacking", &vShooterWeapon::useIkAttacking);
  t.field("headTrackOffset", &vShooterWeapon::headTrackOffset);
  t.field("headTrackOffsetCrouch", &vShooterWeapon::headTrackOffsetCrouch);
  t.field("handIKTarget", &vShooterWeapon::handIKTarget);
  t.field("projectile", &vShooterWeapon::projectile);
  t.field("projectileToHide", &vShooterWeapon::projectileToHide);
  t.field("projectileToHideDelay", &vShooterWeapon::projectileToHideDelay);
  t.field("muzzle", &vShooterWeapon::muzzle);
  t.field("aimReference", &vShooterWeapon::aimReference);
  t.field("projectilesPerShot", &vShooterWeapon::projectilesPerShot);
  t.field("dispersion", &vShooterWeapon::dispersion);
  t.field("velocity", &vShooterWeapon::velocity);
  t.field("DropOffStart", &vShooterWeapon::DropOffStart);
  t.field("DropOffEnd", &vShooterWeapon::DropOffEnd);
  t.field("minDamage", &vShooterWeapon::minDamage);
  t.field("maxDamage", &vShooterWeapon::maxDamage);
  t.field("recoilRight", &vShooterWeapon::recoilRight);
  t.field("recoilLeft", &vShooterWeapon::recoilLeft);
  t.field("recoilUp", &vShooterWeapon::recoilUp);
  t.field("fireClip", &vShooterWeapon::fireClip);
  t.field("emptyClip", &vShooterWeapon::emptyClip);
  t.field("reloadClip", &vShooterWeapon::reloadClip);
  t.field("source", &vShooterWeapon::source);
  t.field("lightOnShot", &vShooterWeapon::lightOnShot);
  t.field("emittShurykenParticle", &vShooterWeapon::emittShurykenParticle);
  t.field("useUI", &vShooterWeapon::useUI);
  t.field("scopeID", &vShooterWeapon::scopeID);
  t.field("scopeZoom", &vShooterWeapon::scopeZoom);
  t.field("scopeTarget", &vShooterWeapon::scopeTarget);
  t.field("zoomScopeCamera", &vShooterWeapon::zoomScopeCamera);
  t.field("onShot", &vShooterWeapon::onShot);
  t.field("onReload", &vShooterWeapon::onReload);
  t.field("onEmptyClip", &vShooterWeapon::onEmptyClip);
  t.field("onEnableAim", &vShooterWeapon::onEnableAim);
  t.field("onDisableAim", &vShooterWeapon::onDisableAim);
  t.field("onEnableScope", &vShooterWeapon::onEnableScope);
  t.field("onDisableScope", &vShooterWeapon::onDisableScope);
  // The member has a different name from its authored key because `onDestroy` is already the
  // method that raises it.
  t.field("onDestroy", &vShooterWeapon::onDestroyEvent);
  t.runtimeField("ignoreTags", "list of texts", [](const vShooterWeapon& w) {
    std::string out = "[";
    // A size above 1 means a tag has already followed the bracket, so a comma goes first: tags A
    // and B give ["A", "B"], and a null or empty list gives [].
    if (w.ignoreTags)
      for (const std::string& tag : *w.ignoreTags)
        out += (out.size() > 1 ? ", \"" : "\"") + tag + "\"";
    return out + "]";
  });
  t.runtimeField("item", "inventory item or none", [](const vShooterWeapon& w) {
    // The quotes keep an item that is named none distinct from having no item.
    return w.item ? "\"" + w.item->name + "\"" : std::string("none");
  });
  t.state("hitLayer", &vShooterWeapon::hitLayer);
  t.state("root", &vShooterWeapon::root);
  t.state("sender", &vShooterWeapon::sender);
  t.state("isAiming", &vShooterWeapon::isAiming);
  t.state("usingScope", &vShooterWeapon::usingScope);
  // `ShootEffect` is overloaded and takes arguments, so the name is bound to a wrapper without
  // any. A shot started this way has the gun itself as sender and costs no round.
  t.op("ShootEffect", &vShooterWeapon::shootEffectByName);
  t.op("ReloadEffect", &vShooterWeapon::ReloadEffect);
  t.op("EmptyClipEffect", &vShooterWeapon::EmptyClipEffect);
  t.op("StopSound", &vShooterWeapon::StopSound);
  t.op("StartEmitters", &vShooterWeapon::StartEmitters);
  t.op("StopEmitters", &vShooterWeapon::StopEmitters);
  t.codeSequence("ShootBullet");
  t.sequence("LightOnShoot", &vShooterWeapon::LightOnShoot);
  t.sequence("ActiveHiddenProjectile", &vShooterWeapon::ActiveHiddenProjectile);
}

// ---- ammunition ---------------------------------------------------------------------

ItemAttribute* vShooterWeapon::ammoAttribute() const {
  return item ? item->attribute(ItemAttributeKind::AmmoCount) : nullptr;
}

int vShooterWeapon::ammoCount() {
  if (!item) return ammo;
  const ItemAttribute* a = ammoAttribute();
  return a ? a->value : 0;
}

// Nothing is capped here: 25 rounds plus 10 gives 35 even with a `clipSize` of 30, and a negative
// count takes rounds away. The caller has to work out how many fit.
void vShooterWeapon::AddAmmo(int count) {
  if (!item) {
    ammo += count;
  } else if (ItemAttribute* a = ammoAttribute()) {
    a->value += count;
  }
}

// ---- equipment ----------------------------------------------------------------------

void vShooterWeapon::OnEquip(InventoryItem* equippedFrom) {
  SetScopeZoom(scopeZoom);
  item = equippedFrom;
  // An item's "Damage" replaces only the upper damage; `minDamage` keeps its value. Without an
  // item or that attribute both stay as they are.
  if (item)
    if (const ItemAttribute* damage = item->attribute("Damage")) maxDamage = damage->value;
}

// The inventory owns the item, so the pointer must be dropped here before the item goes. From then
// on rounds are counted in `ammo` again.
void vShooterWeapon::OnUnequip(InventoryItem* /*unequipped*/) { item = nullptr; }

std::string vShooterWeapon::weaponName() const {
  std::string name = sceneObject().name();
  constexpr std::string_view kClone = "(Clone)";
  // Each search starts from the beginning, so a copy of a copy is handled too:
  // "Pistol(Clone)(Clone)" becomes "Pistol".
  for (size_t at; (at = name.find(kClone)) != std::string::npos;) name.erase(at, kClone.size());
  return name;
}

// ---- shooting -----------------------------------------------------------------------

void vShooterWeapon::ShootEffect(SceneObject* shooter) {
  sender = shooter ? shooter : &sceneObject();
  // `HandleShotEffet` subtracts the muzzle position again, which leaves exactly the muzzle's
  // forward direction; the 100 affects only the vector's length, which is normalized before
  // launch.
  HandleShotEffet(muzzle->position() + muzzle->forward() * 100.0f);
}

// The round is spent before `onShot` is raised, so with one round left the listeners already read
// a count of 0.
void vShooterWeapon::ShootEffect(const Vec3& aimPoint, SceneObject* shooter) {
  // The weapon manager calls this only with a round in the clip: the count is not tested.
  if (!item)
    ammo -= 1;
  else if (ItemAttribute* a = ammoAttribute())
    a->value -= 1;
  sender = shooter ? shooter : &sceneObject();
  HandleShotEffet(aimPoint);
}

void vShooterWeapon::HandleShotEffet(const Vec3& aimPoint) {
  onShot.invoke(runtime(), "vShooterWeapon.onShot");
  // The previous flash must be cancelled, or its end would cut the new one short: with shots at 0
  // s and 0.02 s, the first would switch the light off at 0.037 s instead of 0.057 s.
  stopSequence(light_);
  source->stop();
  if (AudioClipAsset* clip = fireClip.get()) source->playOneShot(*clip);
  light_ = startNamed(LightOnShoot(0.037f), "LightOnShoot");
  StartEmitters();
  if (SceneObject* round = projectileToHide.get()) round->setActive(false);

  const Vec3 forward = aimPoint - muzzle->position();
  const Quat baseRotation = math::lookRotation(forward);
  // Counts of 0 or less match neither branch: the effects play but no bullet is spawned.
  if (projectilesPerShot > 1) {
    for (int i = 0; i < projectilesPerShot; ++i) {
      // The spread is laid out at `DropOffEnd`, so that field also sets the angle: a `dispersion`
      // of 2 at 50 units is at most about 2.3 degrees, and at 25 units about 4.6.
      const Vec3 direction = Dispersion(math::normalized(forward), DropOffEnd, dispersion);
      const Quat rotation = math::lookRotation(direction);
      // Integer division drops the remainder: 100 damage over 8 bullets gives 12 each, 96 in all,
      // and 5 over 8 gives 0.
      fire(rotation, rotation * math::kForward, maxDamage / projectilesPerShot,
           minDamage / projectilesPerShot);
    }
  } else if (projectilesPerShot == 1) {
    fire(baseRotation, forward, maxDamage, minDamage);
  }
}

// The controller gets all its data in the same call that spawns the bullet, before `ShootBullet`
// gives it speed. Damage arrives already divided among the bullets, while the mass is divided
// later, in `ShootBullet`.
void vShooterWeapon::fire(const Quat& rotation, const Vec3& direction, int max, int min) {
  SceneObject& copy = scene().spawn(*projectile, muzzle->position(), rotation);
  Ref<ProjectileController> controller = copy.getComponent<ProjectileController>();
  controller->shooterTransform = root.get();
  controller->setIgnoreTags(ignoreTags);
  controller->hitLayer = hitLayer;
  controller->damage.sender = sender.get();
  controller->startPosition = copy.position();
  controller->maxDamage = max;
  controller->minDamage = min;
  controller->dropOffStart = DropOffStart;
  controller->dropOffEnd = DropOffEnd;
  startNamed(ShootBullet(&copy, direction), "ShootBullet");
}

// The cross product with a random vector is perpendicular to `aim`, so the offset is purely
// sideways and no longer than `variance`. The result is about `distance` long, not a unit vector;
// the caller uses only its direction. A random vector equal or opposite to `aim` is drawn again,
// since its cross product would be zero.
Vec3 vShooterWeapon::Dispersion(Vec3 aim, float distance, float variance) {
  aim = math::normalized(aim);
  Random& random = runtime().service<Random>();
  Vec3 r = random.insideUnitSphere();
  while (r == aim || r == -aim) r = random.insideUnitSphere();
  const Vec3 offset = glm::cross(aim, r) * random.range(0.0f, variance);
  return aim * distance + offset;
}

// Both parameters are taken by value because the coroutine outlives the call that started it; a
// reference to the caller's direction would dangle after the wait.
Sequence vShooterWeapon::ShootBullet(Ref<SceneObject> bullet, Vec3 direction) {
  co_await waitSeconds(0.01);
  // The bullet may have gone during the wait: then nothing happens, and nothing is logged.
  SceneObject* copy = bullet.get();
  PhysicsBody* body = copy ? copy->getComponent<PhysicsBody>() : nullptr;
  if (!body) co_return;
  // `HandleShotEffet` spawns bullets only for counts of 1 or more, which keeps the divisor above
  // zero; the field is read after the wait, so it must not drop to 0 meanwhile. With 8 bullets, a
  // template mass of 0.8 becomes 0.1 each.
  body->setMass(body->mass() / static_cast<float>(projectilesPerShot));
  body->addVelocityChange(math::normalized(direction) * velocity);
}

Sequence vShooterWeapon::LightOnShoot(float time) {
  lightOnShot->setEnabled(true);
  co_await waitSeconds(time);
  lightOnShot->setEnabled(false);
}

// Undoes the hiding done by a shot. It uses `projectileToHide` without a test, so whoever starts
// it checks first, as `ReloadEffect` does.
Sequence vShooterWeapon::ActiveHiddenProjectile(float time) {
  co_await waitSeconds(time);
  projectileToHide->setActive(true);
}

void vShooterWeapon::StartEmitters() {
  for (const Ref<ParticleEffect>& p : emittShurykenParticle) p->play();
}

void vShooterWeapon::StopEmitters() {
  for (const Ref<ParticleEffect>& p : emittShurykenParticle) p->stop();
}

void vShooterWeapon::EmptyClipEffect() {
  source->stop();
  if (AudioClipAsset* clip = emptyClip.get()) source->playOneShot(*clip);
  onEmptyClip.invoke(runtime(), "vShooterWeapon.onEmptyClip");
}

// Only the effects of a reload: the rounds are added separately through `AddAmmo`. The clip and
// the hidden projectile are optional, but `source` is used without a test.
void vShooterWeapon::ReloadEffect() {
  source->stop();
  if (AudioClipAsset* clip = reloadClip.get()) source->playOneShot(*clip);
  if (projectileToHide.get())
    startNamed(ActiveHiddenProjectile(projectileToHideDelay), "ActiveHiddenProjectile");
  onReload.invoke(runtime(), "vShooterWeapon.onReload");
}

void vShooterWeapon::StopSound() { source->stop(); }

// ---- aim and scope ------------------------------------------------------------------

void vShooterWeapon::SetActiveAim(bool value) {
  // Events are raised on a change only, so this may be called repeatedly with the same value. The
  // state is stored before the event, so a listener that calls back with the same value returns
  // here.
  if (isAiming == value) return;
  isAiming = value;
  (value ? onEnableAim : onDisableAim).invoke(runtime(), "vShooterWeapon.onAim");
}

void vShooterWeapon::SetActiveScope(bool value) {
  if (usingScope == value) return;
  usingScope = value;
  (value ? onEnableScope : onDisableScope).invoke(runtime(), "vShooterWeapon.onScope");
}

void vShooterWeapon::SetScopeZoom(float zoom) {
  // A larger zoom narrows the view: 0 gives 61, and the default 60 gives 1. The clamp keeps the
  // value within 1 to 179, so a zoom of 70 also gives 1 rather than -9.
  if (Camera* cam = zoomScopeCamera.get())
    cam->fieldOfView = std::clamp(61.0f - zoom, 1.0f, 179.0f);
}

void vShooterWeapon::SetScopeLookTarget(const Vec3& point) {
  if (Camera* cam = zoomScopeCamera.get()) cam->sceneObject().lookAt(point);
}

// ---- the weapon manager's view ------------------------------------------------------

FirearmSettings vShooterWeapon::firearmSettings() const {
  // The settings are a copy, so later changes to the gun's fields show only in a new call. The
  // round count is not among them; it is read through `ammoCount`.
  FirearmSettings s;
  s.shootFrequency = shootFrequency;
  s.clipSize = clipSize;
  s.ammoID = ammoID;
  s.reloadID = reloadID;
  s.recoilLeft = recoilLeft;
  s.recoilRight = recoilRight;
  s.recoilUp = recoilUp;
  s.attackID = attackID;
  s.moveSetID = moveSetID;
  s.upperBodyID = upperBodyID;
  return s;
}

void vShooterWeapon::takenBy(const TagList& tags, LayerMask layer, SceneObject& shooter) {
  // The list is shared with the caller, not duplicated, so later changes to its tags are seen by
  // this gun as well.
  ignoreTags = tags;
  hitLayer = layer;
  root = &shooter;
}

void vShooterWeapon::onDestroy() {
  onDestroyEvent.invoke(runtime(), "vShooterWeapon.onDestroy", &sceneObject());
}

}  // namespace sf
