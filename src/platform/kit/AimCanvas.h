#pragma once
// The character kit's aim canvas, on a user-interface object: the reticle (one object per
// reticle id, shown while aiming) with its valid or invalid look and its place (the screen
// centre, or over a world point), and the scope camera with its optional scope overlay.
// Headless, the reticle's look and place are state that a view (or a test) reads.

#include <vector>

#include "platform/core/TypeBuilder.h"
#include "platform/services/ViewSources.h"

namespace sf {

class Camera;

class AimCanvas : public Behaviour, public AimReticle {
  SF_COMPONENT(AimCanvas, Behaviour)
 public:
  static void describe(TypeBuilder<AimCanvas>& t);

  // Authored.
  /// The reticle objects, by reticle id; optional.
  std::vector<Ref<SceneObject>> reticles;
  /// The scope camera; may be absent.
  Ref<Camera> scopeCamera;
  /// Shown over the view while the scope camera is on with the overlay.
  Ref<SceneObject> scopeOverlay;

  // State.
  bool isAimActive = false;
  int currentReticleID = 0;
  bool isValid = false;
  /// The reticle sits over `aimWorldPosition`; otherwise at the screen centre.
  bool onWorldPosition = false;
  Vec3 aimWorldPosition{0.0f};
  /// The scope camera mode is on; `useScopeUI`: with its overlay.
  bool isScopeCameraActive = false;
  bool useScopeUI = false;

  void onStart() override;

  /// Shows or hides the reticle.
  void SetActiveAim(bool active);
  /// Switches the scope camera mode, with or without the overlay.
  void SetActiveScopeCamera(bool active, bool useUI = false);
  /// Selects the reticle by id (an id without an object keeps the look state only).
  void SetAimCanvasID(int id);
  void SetAimToCenter(bool valid);
  void SetWordPosition(const Vec3& position, bool valid);
  /// Puts the scope camera at `position`, looking at `lookPoint`, with a field of view of
  /// clamp(60 - zoom, 1, 179) degrees.
  void UpdateScopeCamera(const Vec3& position, const Vec3& lookPoint, float zoom);
  /// The scope camera exists and its object is shown.
  bool scopeCameraShown() const;

  const SceneObject* reticleObject() const override;
  bool reticleValid() const override { return isValid; }
  bool reticleOnWorldPoint() const override { return onWorldPosition; }
  Vec3 reticleWorldPoint() const override { return aimWorldPosition; }

 private:
  void showReticle();
};

}  // namespace sf
