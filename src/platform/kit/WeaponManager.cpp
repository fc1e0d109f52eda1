/*
 * Connects a character to the gun in its hand. onStart searches below the hand bone and passes the
 * first gun to takeWeapon, which shares the tag list with it and subscribes to its destroyed
 * event. From then on Shoot and ReloadWeapon look the gun up afresh through weapon(), so a lost
 * gun turns them into no-ops. Both finish by rewriting the ammunition text, while onDestroy takes
 * the subscription back.
 */
#include "platform/kit/WeaponManager.h"

#include <algorithm>
#include <cstdio>

#include "platform/anim/Animator.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/kit/AmmunitionStore.h"
#include "platform/kit/FollowCamera.h"
#include "platform/ui/Text.h"

namespace sf {

SF_DEFINE_COMPONENT(WeaponManager)

void WeaponManager::describe(TypeBuilder<WeaponManager>& t) {
  t.summary(
      "The kit's weapon manager: holds the gun below the right hand, fires it under a shot "
      "lock-out, kicks the camera, reloads from the ammunition store, shows the rounds.");
  t.field("minimumAimDistance", &WeaponManager::minimumAimDistance);
  t.field("checkAimRadius", &WeaponManager::checkAimRadius);
  t.field("blockAimLayer", &WeaponManager::blockAimLayer);
  t.field("aimTargetLayer", &WeaponManager::aimTargetLayer);
  t.field("raycastAimTarget", &WeaponManager::raycastAimTarget);
  t.field("showCheckAimGizmos", &WeaponManager::showCheckAimGizmos);
  t.field("alwaysAim", &WeaponManager::alwaysAim);
  t.field("applyRecoilToCamera", &WeaponManager::applyRecoilToCamera);
  t.field("ignoreTags", &WeaponManager::ignoreTags);
  t.field("ammoDisplay", &WeaponManager::ammoDisplay);
  t.field("onReloadWeapon", &WeaponManager::onReloadWeapon);
  t.field("maxHandAngle", &WeaponManager::maxHandAngle);
  t.field("smoothHandRotation", &WeaponManager::smoothHandRotation);
  t.field("useLeftIK", &WeaponManager::useLeftIK);
  t.field("ikPositionOffset", &WeaponManager::ikPositionOffset);
  t.field("ikRotationOffset", &WeaponManager::ikRotationOffset);
  t.state("currentWeapon", &WeaponManager::currentWeapon);
  t.state("isShooting", &WeaponManager::isShooting);
  t.state("ammoManager", &WeaponManager::ammoManager);
  // takeWeapon subscribes with this same string and onDestroy matches on it, so the three must
  // change together.
  t.op("OnDestroyWeapon", &WeaponManager::OnDestroyWeapon);
  t.op("ReloadWeapon", &WeaponManager::ReloadWeapon);
  t.sequence("ShotLockOut", &WeaponManager::ShotLockOut);
}

void WeaponManager::onStart() {
  ammoManager = getComponent<AmmunitionStore>();
  std::vector<std::string> tags = ignoreTags;
  // The object's own tag is added once, even when the authored list already has it, and ignoreTags
  // itself stays unchanged.
  if (std::find(tags.begin(), tags.end(), sceneObject().tag()) == tags.end())
    tags.push_back(sceneObject().tag());
  tags_ = std::make_shared<std::vector<std::string>>(std::move(tags));
  Animator* anim = animator();
  SceneObject* hand = anim ? anim->bone("RightHand") : nullptr;
  // Without an animator or a mapped hand bone the manager starts unarmed; takeWeapon can still
  // supply a gun later.
  if (!hand) return;
  // The first gun below the hand, depth first.
  std::vector<SceneObject*> open{hand};
  while (!open.empty()) {
    SceneObject* o = open.front();
    open.erase(open.begin());
    for (const auto& c : o->components())
      if (auto* gun = dynamic_cast<Firearm*>(c.get())) return takeWeapon(*gun);
    // Children go to the front in their own order, so a whole branch is searched before its
    // sibling: for children A (with child A1) and B, the visits run A, A1, B.
    open.insert(open.begin(), o->children().begin(), o->children().end());
  }
}

Animator* WeaponManager::animator() const { return getComponent<Animator>(); }

Firearm* WeaponManager::weapon() const {
  Component* c = currentWeapon.get();
  return c ? dynamic_cast<Firearm*>(c) : nullptr;
}

void WeaponManager::takeWeapon(Firearm& gun) {
  // A call that comes before onStart has no list yet, so one is built from the authored tags
  // alone.
  if (!tags_) tags_ = std::make_shared<std::vector<std::string>>(ignoreTags);
  currentWeapon = &gun.firearmComponent();
  gun.takenBy(tags_, aimTargetLayer, sceneObject());
  gun.destroyedEvent().add(&sceneObject(), "OnDestroyWeapon", std::nullopt,
                           &WeaponManager::staticType());
  UpdateAmmoDisplay();
}

// isShooting is set here but not tested, so holding fire during the lock-out is up to the caller.
void WeaponManager::Shoot(const Vec3& aimPoint) {
  Firearm* gun = weapon();
  if (!gun) return;
  const FirearmSettings s = gun->firearmSettings();
  isShooting = true;
  startNamed(ShotLockOut(s.shootFrequency), "ShotLockOut");
  if (gun->ammoCount() < 1) {
    gun->EmptyClipEffect();
  } else {
    gun->ShootEffect(aimPoint, &sceneObject());
    if (applyRecoilToCamera) {
      // The camera is looked up on the first kick and kept; the search runs again only once the
      // reference is empty.
      if (!followCamera_.get()) followCamera_ = scene().findActiveComponent<FollowCamera>();
      if (FollowCamera* cam = followCamera_.get()) {
        Random& random = runtime().service<Random>();
        const float horizontal = random.range(s.recoilLeft, s.recoilRight);
        const float vertical = random.range(0.0f, s.recoilUp);
        cam->ApplyRecoil(horizontal, vertical);
      }
    }
    if (Animator* anim = animator()) anim->setTrigger("Shoot");
  }
  UpdateAmmoDisplay();
}

Sequence WeaponManager::ShotLockOut(float seconds) {
  co_await waitSeconds(seconds);
  isShooting = false;
}

void WeaponManager::ReloadWeapon() {
  Firearm* gun = weapon();
  if (!gun) return;
  const FirearmSettings s = gun->firearmSettings();
  const int before = gun->ammoCount();
  AmmunitionStore* store = ammoManager.get();
  // Past this line the clip has room for at least one round and the store holds some, so the
  // amount requested below is positive.
  if (before >= s.clipSize || !store || store->count(s.ammoID) <= 0) return;
  // Listeners run before any round moves, so they still see the old clip and store counts.
  onReloadWeapon.invoke(runtime(), "WeaponManager.onReloadWeapon");
  const int taken = store->take(s.ammoID, s.clipSize - before);
  gun->AddAmmo(taken);
  // Rounds the clip did not take (a gun whose item has no ammunition attribute holds none)
  // go back to the store instead of vanishing.
  const int accepted = std::clamp(gun->ammoCount() - before, 0, taken);
  // With 12 rounds before and 10 taken, a clip now at 22 accepted all 10 and nothing returns; one
  // still at 12 accepted 0, so all 10 go back.
  if (accepted < taken) store->entry(s.ammoID)->count += taken - accepted;
  if (Animator* anim = animator()) {
    // The id is set ahead of the trigger so that it is already in place when the trigger is acted
    // on.
    anim->setInt("ReloadID", s.reloadID);
    anim->setTrigger("Reload");
  }
  gun->ReloadEffect();
  UpdateAmmoDisplay();
}

namespace {
// The cast drops the fraction toward zero: 2.9 gives 2 and -1.5 gives -1.
int truncated(float id) { return static_cast<int>(id); }
}  // namespace

int WeaponManager::GetAttackID() const {
  Firearm* gun = weapon();
  return gun ? truncated(gun->firearmSettings().attackID) : 0;
}

int WeaponManager::GetMoveSetID() const {
  Firearm* gun = weapon();
  return gun ? truncated(gun->firearmSettings().moveSetID) : 0;
}

int WeaponManager::GetUpperBodyID() const {
  Firearm* gun = weapon();
  return gun ? truncated(gun->firearmSettings().upperBodyID) : 0;
}

void WeaponManager::UpdateAmmoDisplay() {
  Text* display = ammoDisplay.get();
  Firearm* gun = weapon();
  if (!display || !gun) return;
  // A missing store counts as zero, so a clip of 12 shows "12 / 0".
  const int store = ammoManager.get() ? ammoManager->count(gun->firearmSettings().ammoID) : 0;
  char text[32];
  std::snprintf(text, sizeof text, "%d / %d", gun->ammoCount(), store);
  display->text = text;
}

void WeaponManager::onDestroy() {
  Firearm* gun = weapon();
  if (!gun) return;
  auto& listeners = gun->destroyedEvent().listeners;
  // Target, component type and call must all match, which leaves other listeners on the same gun
  // subscribed.
  std::erase_if(listeners, [this](const Listener& l) {
    return l.target.get() == &sceneObject() && l.component == &WeaponManager::staticType() &&
           l.call == "OnDestroyWeapon";
  });
}

void WeaponManager::OnDestroyWeapon(SceneObject* /*gun*/) {
  if (Text* display = ammoDisplay.get()) display->text.clear();
}

}  // namespace sf
