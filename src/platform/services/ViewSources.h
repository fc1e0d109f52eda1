#pragma once
// What a view reads of the game's state to show it, without depending on the classes that
// hold it: a character's health (for its figure's bar, hurt flash and fall) and an aim
// canvas's reticle (shown, valid or not, and where). The character kit's character base and
// aim canvas implement them, as do the game's own characters with a health of their own.
// Reading them never changes the game.

#include "platform/core/Math.h"

namespace sf {

class SceneObject;

class Vitals {
 public:
  virtual float vitalsHealth() const = 0;
  virtual float vitalsMaxHealth() const = 0;
  virtual bool vitalsDead() const = 0;

 protected:
  ~Vitals() = default;
};

class AimReticle {
 public:
  /// The reticle object shown now (null while not aiming).
  virtual const SceneObject* reticleObject() const = 0;
  /// Whether the aim would hit what it points at.
  virtual bool reticleValid() const = 0;
  /// Whether the reticle sits over `reticleWorldPoint` rather than the screen centre.
  virtual bool reticleOnWorldPoint() const = 0;
  virtual Vec3 reticleWorldPoint() const = 0;

 protected:
  ~AimReticle() = default;
};

}  // namespace sf
