#pragma once
// The role through which the weapon manager holds and fires a gun. A gun component takes it
// by also deriving from Firearm (`class Gun : public Behaviour, public Firearm`); the
// manager finds the first one below the right-hand bone.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/LayerMask.h"
#include "platform/core/Math.h"

namespace sf {

class Component;
class Event;
class SceneObject;

/// Tags that a gun's bullets pass through; one list shared by the manager, its gun and
/// every bullet the gun prepares.
using TagList = std::shared_ptr<std::vector<std::string>>;

/// What the weapon manager reads of its gun's authored data.
struct FirearmSettings {
  float shootFrequency = 0.0f;  ///< seconds of shot lock-out after a shot or an empty click
  int clipSize = 0;
  int ammoID = 0;
  int reloadID = 0;
  float recoilLeft = -1.0f, recoilRight = 1.0f, recoilUp = 1.0f;
  float attackID = 0.0f, moveSetID = 0.0f, upperBodyID = 0.0f;
};

class Firearm {
 public:
  /// Rounds in the clip.
  virtual int ammoCount() = 0;
  /// Adds `count` rounds to the clip (where the clip cannot hold rounds nothing changes).
  virtual void AddAmmo(int count) = 0;
  /// Spends one round and fires at `aimPoint`; `sender` is who fired (null: the gun itself).
  virtual void ShootEffect(const Vec3& aimPoint, SceneObject* sender) = 0;
  virtual void EmptyClipEffect() = 0;
  virtual void ReloadEffect() = 0;
  virtual FirearmSettings firearmSettings() const = 0;
  /// The manager takes the gun: its bullets ignore `ignoreTags`, hit `hitLayer` and are
  /// fired by `root`.
  virtual void takenBy(const TagList& ignoreTags, LayerMask hitLayer, SceneObject& root) = 0;
  /// The event the gun raises, with its own object, when it is destroyed.
  virtual Event& destroyedEvent() = 0;
  virtual Component& firearmComponent() = 0;

 protected:
  ~Firearm() = default;
};

}  // namespace sf
