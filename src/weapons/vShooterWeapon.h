#pragma once
// The gun the player holds in the right hand. It carries the gun's authored data, counts the
// rounds in its clip, fires bullets with dispersion and plays its shot, reload and empty-clip
// effects; the weapon manager (on the shooter) decides when it fires and refills it.
//
// Rounds live in the equipped item's AmmoCount attribute while the gun is equipped from an
// item, else in `ammo`; an item without that attribute counts as 0 rounds and ignores
// changes. A shot raises `onShot`, flashes `lightOnShot` for 0.037 s (a shot during the flash
// restarts it), plays `fireClip`, starts the muzzle particles, hides `projectileToHide` and
// spawns `projectilesPerShot` copies of `projectile` at the muzzle: one along the aim, or
// several spread by `Dispersion`, each with its share of the damage (integer division) and,
// 0.01 s later, its share of the template's mass and a velocity of `velocity` along its line.
// A missing source, muzzle, projectile or particle effect ends the shot at that step.

#include <string>
#include <vector>

#include "platform/core/LayerMask.h"
#include "platform/core/TypeBuilder.h"
#include "platform/kit/Firearm.h"
#include "platform/kit/InventoryItem.h"

namespace sf {

class AudioClipAsset;
class AudioSource;
class Camera;
class Light;
class ParticleEffect;

class vShooterWeapon : public Behaviour, public Firearm, public ItemEquipment {
  SF_COMPONENT(vShooterWeapon, Behaviour)
 public:
  static void describe(TypeBuilder<vShooterWeapon>& t);

  // Authored.
  bool automaticWeapon = false;
  float shootFrequency = 0.0f;
  int clipSize = 0;
  int ammo = 0;
  int ammoID = 0;
  float moveSetID = 0.0f;
  float upperBodyID = 0.0f;
  float attackID = 0.0f;
  int reloadID = 0;
  bool alignRightHandToAim = true;
  bool alignRightUpperArmToAim = true;
  bool raycastAimTarget = true;
  bool useIkOnIdle = true;
  bool useIkOnFree = true;
  bool useIkOnStrafe = true;
  bool useIkAttacking = false;
  Vec2 headTrackOffset{0.0f};
  Vec2 headTrackOffsetCrouch{0.0f};
  Ref<SceneObject> handIKTarget;
  /// The bullet; must carry a physics body and the kit's projectile controller.
  TemplateRef projectile;
  Ref<SceneObject> projectileToHide;
  float projectileToHideDelay = 0.0f;
  Ref<SceneObject> muzzle;
  Ref<SceneObject> aimReference;
  int projectilesPerShot = 1;
  /// Largest sideways spread of a multi-bullet shot, world units at `DropOffEnd`.
  float dispersion = 2.0f;
  /// Bullet speed, units per second.
  float velocity = 380.0f;
  float DropOffStart = 8.0f;
  float DropOffEnd = 50.0f;
  int minDamage = 0;
  int maxDamage = 0;
  float recoilRight = 1.0f;
  float recoilLeft = -1.0f;
  float recoilUp = 1.0f;
  Ref<AudioClipAsset> fireClip;
  Ref<AudioClipAsset> emptyClip;
  Ref<AudioClipAsset> reloadClip;
  Ref<AudioSource> source;
  Ref<Light> lightOnShot;
  std::vector<Ref<ParticleEffect>> emittShurykenParticle;
  bool useUI = false;
  int scopeID = 0;
  float scopeZoom = 60.0f;
  Ref<SceneObject> scopeTarget;
  Ref<Camera> zoomScopeCamera;
  Event onShot, onReload, onEmptyClip, onEnableAim, onDisableAim, onEnableScope, onDisableScope;
  /// Raised with the gun's object when the gun is destroyed (authored as `onDestroy`).
  Event onDestroyEvent;

  // Set at run time.
  /// Tags the bullets pass through: the weapon manager's list once it takes the gun.
  TagList ignoreTags = std::make_shared<std::vector<std::string>>();
  LayerMask hitLayer = LayerMask::of(0);
  Ref<SceneObject> root;
  Ref<SceneObject> sender;
  /// The item the gun was equipped from (owned by the inventory, which unequips the gun
  /// before the item goes), or null.
  InventoryItem* item = nullptr;
  bool isAiming = false;
  bool usingScope = false;

  // Ammunition.
  int ammoCount() override;
  void AddAmmo(int count) override;
  bool HasAmmo() { return ammoCount() > 0; }

  // The equipment contract.
  virtual void OnEquip(InventoryItem* item) override;
  virtual void OnUnequip(InventoryItem* item) override;
  /// The object's name with every "(Clone)" removed.
  virtual std::string weaponName() const;

  /// Fires straight ahead, 100 units from the muzzle, without spending a round.
  virtual void ShootEffect(SceneObject* sender);
  /// Spends one round, then fires at `aimPoint`.
  virtual void ShootEffect(const Vec3& aimPoint, SceneObject* sender) override;
  virtual void ReloadEffect() override;
  virtual void EmptyClipEffect() override;
  virtual void StopSound();
  virtual Sequence ActiveHiddenProjectile(float time);
  virtual Sequence LightOnShoot(float time);
  /// A direction within the spread cone around `aim` (see the algorithm in the source).
  virtual Vec3 Dispersion(Vec3 aim, float distance, float variance);
  virtual void HandleShotEffet(const Vec3& aimPoint);
  virtual Sequence ShootBullet(Ref<SceneObject> bullet, Vec3 direction);

  void StartEmitters();
  void StopEmitters();
  void SetActiveAim(bool value);
  void SetActiveScope(bool value);
  void SetScopeZoom(float zoom);
  void SetScopeLookTarget(const Vec3& point);

  // Firearm.
  FirearmSettings firearmSettings() const override;
  void takenBy(const TagList& tags, LayerMask layer, SceneObject& shooter) override;
  Event& destroyedEvent() override { return onDestroyEvent; }
  Component& firearmComponent() override { return *this; }

  /// Raises `onDestroy` with the gun's object.
  void onDestroy() override;

 private:
  /// The item's AmmoCount attribute, looked up anew each time (null without one).
  ItemAttribute* ammoAttribute() const;
  void shootEffectByName() { ShootEffect(nullptr); }
  /// Spawns and prepares one bullet with the given damage, then starts its flight.
  void fire(const Quat& rotation, const Vec3& direction, int max, int min);
  SequenceHandle light_{};
};

}  // namespace sf
