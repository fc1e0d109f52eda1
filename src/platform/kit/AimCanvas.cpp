/*
 * Callers push aim state in through the setters, and a view reads it back through the reticle
 * role's getters. Aiming and reticle id also drive scene objects: a change to either goes through
 * showReticle, while validity and position are only stored. The scope camera is switched
 * separately from its placement, so UpdateScopeCamera moves it without showing it.
 */
#include "platform/kit/AimCanvas.h"

#include <algorithm>

#include "platform/services/Camera.h"

namespace sf {

SF_DEFINE_COMPONENT(AimCanvas)

void AimCanvas::describe(TypeBuilder<AimCanvas>& t) {
  t.summary(
      "The kit's aim canvas: the reticle by id with its valid or invalid look, and the scope "
      "camera with its overlay.");
  t.field("reticles", &AimCanvas::reticles);
  t.field("scopeCamera", &AimCanvas::scopeCamera);
  t.field("scopeOverlay", &AimCanvas::scopeOverlay);
  t.state("isAimActive", &AimCanvas::isAimActive);
  t.state("currentReticleID", &AimCanvas::currentReticleID);
  t.state("isValid", &AimCanvas::isValid);
  t.state("onWorldPosition", &AimCanvas::onWorldPosition);
  t.state("aimWorldPosition", &AimCanvas::aimWorldPosition);
  t.state("isScopeCameraActive", &AimCanvas::isScopeCameraActive);
  t.state("useScopeUI", &AimCanvas::useScopeUI);
}

void AimCanvas::onStart() {
  showReticle();
  // The scope flags default to false, so both objects start hidden to match.
  if (Camera* cam = scopeCamera.get()) cam->sceneObject().setActive(false);
  if (SceneObject* overlay = scopeOverlay.get()) overlay->setActive(false);
}

void AimCanvas::showReticle() {
  for (size_t i = 0; i < reticles.size(); ++i)
    if (SceneObject* r = reticles[i].get())
      r->setActive(isAimActive && static_cast<int>(i) == currentReticleID);
}

void AimCanvas::SetActiveAim(bool active) {
  if (isAimActive == active) return;
  isAimActive = active;
  showReticle();
}

void AimCanvas::SetActiveScopeCamera(bool active, bool useUI) {
  isScopeCameraActive = active;
  // Switching off ignores useUI, so the overlay never outlasts the camera mode.
  useScopeUI = active && useUI;
  if (Camera* cam = scopeCamera.get()) cam->sceneObject().setActive(active);
  if (SceneObject* overlay = scopeOverlay.get()) overlay->setActive(useScopeUI);
}

void AimCanvas::SetAimCanvasID(int id) {
  if (currentReticleID == id) return;
  currentReticleID = id;
  showReticle();
}

void AimCanvas::SetAimToCenter(bool valid) {
  isValid = valid;
  onWorldPosition = false;
}

void AimCanvas::SetWordPosition(const Vec3& position, bool valid) {
  isValid = valid;
  onWorldPosition = true;
  aimWorldPosition = position;
}

void AimCanvas::UpdateScopeCamera(const Vec3& position, const Vec3& lookPoint, float zoom) {
  Camera* cam = scopeCamera.get();
  if (!cam) return;
  SceneObject& o = cam->sceneObject();
  o.setPosition(position);
  // Coinciding points give no direction to look along, so the previous rotation stays.
  if (glm::length(lookPoint - position) > math::kEpsilon) o.lookAt(lookPoint);
  // Zoom 20 gives 40 degrees; zoom 70 gives -10, held at 1.
  cam->fieldOfView = std::clamp(60.0f - zoom, 1.0f, 179.0f);
}

const SceneObject* AimCanvas::reticleObject() const {
  // The sign test must precede the cast to size_t, which would turn -1 into a huge index.
  if (!isAimActive || currentReticleID < 0 || currentReticleID >= static_cast<int>(reticles.size()))
    return nullptr;
  return reticles[static_cast<size_t>(currentReticleID)].get();
}

bool AimCanvas::scopeCameraShown() const {
  Camera* cam = scopeCamera.get();
  // Without a camera this is false even while isScopeCameraActive is true.
  return cam && cam->sceneObject().activeInHierarchy();
}

}  // namespace sf
