#pragma once
// The character kit's weapon manager, on the shooter's object: it holds the gun in the
// right hand, fires it at a point under a shot lock-out, kicks the camera, reloads the clip
// from the ammunition store and shows the rounds as "{clip} / {store}".
//
// At start it takes the first gun (a Firearm) found below the animator's "RightHand" bone:
// the gun's bullets then ignore the manager's `ignoreTags` (to which the manager's own tag is
// added), hit its `aimTargetLayer` and name its object as the shooter; the manager hears the
// gun's destroyed event and clears its display. Each shot or empty click sets `isShooting`
// (the lock-out) for the gun's `shootFrequency` seconds of scaled time.

#include <string>
#include <vector>

#include "platform/core/LayerMask.h"
#include "platform/core/TypeBuilder.h"
#include "platform/kit/Firearm.h"

namespace sf {

class AmmunitionStore;
class Animator;
class FollowCamera;
class Text;

class WeaponManager : public Behaviour {
  SF_COMPONENT(WeaponManager, Behaviour)
 public:
  static void describe(TypeBuilder<WeaponManager>& t);

  // Authored aim settings (read by the shooter input).
  /// How far in front of the right upper arm the aim check looks, world units.
  float minimumAimDistance = 1.0f;
  /// Radius of the aim check sphere, world units.
  float checkAimRadius = 0.1f;
  /// What blocks the aim check and the reticle line.
  LayerMask blockAimLayer = LayerMask::of(0);
  /// What the aim ray, and the gun's bullets, may hit.
  LayerMask aimTargetLayer = LayerMask::of(0);
  /// The aim point may snap to what the camera looks at.
  bool raycastAimTarget = true;
  /// Draw the aim ray as a debug line.
  bool showCheckAimGizmos = false;
  /// The shooter aims without holding the aim binding.
  bool alwaysAim = false;
  /// Each shot kicks the follow camera.
  bool applyRecoilToCamera = true;
  /// Tags the gun's bullets pass through (the manager adds its own object's tag at start).
  std::vector<std::string> ignoreTags;
  /// Shows "{rounds in the clip} / {rounds in the store}"; optional.
  Ref<Text> ammoDisplay;
  /// Raised when a reload begins.
  Event onReloadWeapon;

  // Authored hand settings (read by the shooter's arm and hand corrections).
  /// The arm and hand follow the aim only while the view is at most this many degrees off
  /// the muzzle-to-aim-point line (no limit in the scope camera mode).
  float maxHandAngle = 60.0f;
  /// How fast the arm and hand turn toward the aim: each aim pass closes this many times
  /// the frame time of the angle left (all of it once that product reaches 1).
  float smoothHandRotation = 20.0f;
  /// The left hand holds the gun's grip through the two-bone IK.
  bool useLeftIK = true;
  /// Where the left hand's goal sits from the grip, in the grip's own axes, world units.
  Vec3 ikPositionOffset{0.0f};
  /// How the left hand turns from the grip's rotation, Euler angles in degrees.
  Vec3 ikRotationOffset{0.0f};

  // State.
  /// The gun held in the right hand (a component that is a Firearm), or unset.
  Ref<Component> currentWeapon;
  /// The shot lock-out.
  bool isShooting = false;
  Ref<AmmunitionStore> ammoManager;

  void onStart() override;
  /// Leaves the held gun's destroyed event: a manager removed from a dead player's body
  /// must not be called when the gun goes later.
  void onDestroy() override;

  /// The current gun, or null.
  Firearm* weapon() const;
  bool hasWeapon() const { return weapon() != nullptr; }
  /// Makes `gun` the current gun (see the file comment).
  void takeWeapon(Firearm& gun);
  /// Fires the current gun at `aimPoint`, or plays its empty click; sets the lock-out.
  void Shoot(const Vec3& aimPoint);
  /// Refills the current gun's clip from the store (see the file comment).
  void ReloadWeapon();
  /// The current gun's animation ids, truncated to whole numbers; 0 without a gun.
  int GetAttackID() const;
  int GetMoveSetID() const;
  int GetUpperBodyID() const;
  /// Writes the ammunition display.
  void UpdateAmmoDisplay();
  /// Heard from the gun's destroyed event: clears the display.
  void OnDestroyWeapon(SceneObject* gun);

  /// Clears the lock-out `seconds` later.
  Sequence ShotLockOut(float seconds);

 private:
  Animator* animator() const;
  /// The shared tag list handed to the gun.
  TagList tags_;
  Ref<FollowCamera> followCamera_;
};

}  // namespace sf
