// The kit's follow camera and aim canvas on their own: state changes and their smoothing,
// the shoulder, the recoil that wears off, the walls it keeps out of, and the scope camera's
// field of view.

#include <gtest/gtest.h>

#include "KitFixture.h"
#include "platform/kit/AimCanvas.h"
#include "platform/kit/FollowCamera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"

#include <functional>

using namespace sf;
using namespace sf::test;

namespace {

struct CameraRig : KitFixture {
  FollowCamera* cam = nullptr;
  AimCanvas* canvas = nullptr;
  explicit CameraRig(std::function<void(Scene&)> extra = {}) {
    addScene("s", [this, extra](Scene& s) {
      if (extra) extra(s);
      SceneObject& target = placed(s, "Hero", {0, 0, 0});
      SceneObject& c = mainCamera(s);
      cam = &c.addComponent<FollowCamera>();
      cam->states = {{"Default", 1.5f, 3.0f, 0.5f, 60}, {"Aiming", 1.5f, 1.0f, 0.5f, 40}};
      cam->mainTarget = &target;
      SceneObject& scope = placed(s, "Scope", {0, 0, 0});
      scope.addComponent<Camera>();
      canvas = &placed(s, "Aim", {0, 0, 0}).addComponent<AimCanvas>();
      canvas->scopeCamera = scope.getComponent<Camera>();
    });
    start("s");
    frames(1);
  }
  Vec3 camPosition() { return cam->sceneObject().position(); }
};

TEST(FollowCamera, ChangesStateAtOnceOrSmoothlyAndMirrorsTheShoulder) {
  CameraRig r;
  EXPECT_NEAR(r.camPosition().z, -3.0f, 1e-4f);
  EXPECT_NEAR(r.camPosition().x, 0.5f, 1e-4f);
  r.cam->ChangeState("Aiming", true);
  r.frames(1);
  // One frame into a smooth change the camera must lie strictly between the two distances, 3 and
  // 1, so neither a snap nor a stall passes.
  const float firstStep = r.camPosition().z;
  EXPECT_GT(firstStep, -3.0f);
  EXPECT_LT(firstStep, -1.0f);
  r.run(3);
  EXPECT_NEAR(r.camPosition().z, -1.0f, 1e-3f);
  EXPECT_NEAR(r.cam->getComponent<Camera>()->fieldOfView, 40.0f, 0.05f);
  r.cam->ChangeState("Default", false);
  // No frame runs after the unsmoothed change, so the call itself has to place the camera.
  EXPECT_NEAR(r.camPosition().z, -3.0f, 1e-4f);
  r.cam->SetSide(-1);
  r.frames(1);
  EXPECT_NEAR(r.camPosition().x, -0.5f, 1e-4f);
}

TEST(FollowCamera, RecoilKicksTheViewAndWearsOff) {
  CameraRig r;
  r.cam->ApplyRecoil(0.0f, 2.0f);
  r.frames(1);
  EXPECT_LT(r.cam->sceneObject().eulerAngles().x, 0.0f);  // kicked up
  r.run(1);
  EXPECT_NEAR(r.cam->recoilY, 0.0f, 1e-3f);
  EXPECT_NEAR(r.cam->mouseY, 0.0f, 1e-6f);  // the aim itself did not move
}

TEST(FollowCamera, StaysOutOfWallsAndEasesBackOutOnceTheWayIsClear) {
  // The camera wants to be 3 m behind and 0.5 m right of the pivot at 1.5 m. A wall 1.5 m
  // behind the hero, a trigger 0.5 m behind him, and the hero's own capsule on his layer.
  CameraRig r([](Scene& s) {
    solidBox(s, "Wall", {0, 1.5f, -1.55f}, {6, 3, 0.1f});
    SceneObject& zone = placed(s, "Zone", {0, 1.5f, -0.5f});
    auto& box = zone.addComponent<BoxCollider>();
    box.setSize(Vec3{6, 3, 0.1f});
    box.setTrigger(true);
  });
  SceneObject& hero = *r.rt.scene()->findPath("Hero");
  hero.setLayer(8);
  hero.addComponent<CapsuleCollider>().setCenter(Vec3{0, 1.0f, 0});
  r.frames(1);
  // Pulled in along the line from the pivot, the sphere's radius off the wall's face.
  const Vec3 pivot{0, 1.5f, 0};
  const Vec3 wanted{0.5f, 1.5f, -3.0f};
  const Vec3 along = glm::normalize(wanted - pivot);
  const float face = 1.5f / -along.z;  // the wall's near face is 1.5 m behind the hero
  EXPECT_NEAR(glm::length(r.camPosition() - pivot), face - r.cam->clipRadius / -along.z, 0.02f);
  EXPECT_NEAR(glm::dot(glm::normalize(r.camPosition() - pivot), along), 1.0f, 1e-4f);
  EXPECT_GT(r.camPosition().z, -1.5f + r.cam->clipRadius - 0.01f);
  // The wall goes: the camera eases back out over a few frames, not at once.
  r.rt.scene()->findPath("Wall")->setActive(false);
  r.frames(1);
  const float first = glm::length(r.camPosition() - pivot);
  EXPECT_GT(first, face - 0.5f);
  EXPECT_LT(first, glm::length(wanted - pivot) - 0.1f);
  r.run(2);
  EXPECT_NEAR(r.camPosition().z, -3.0f, 1e-4f);
  EXPECT_NEAR(r.camPosition().x, 0.5f, 1e-4f);
  // A wall that comes between pulls it in at once.
  r.rt.scene()->findPath("Wall")->setActive(true);
  r.frames(1);
  EXPECT_GT(r.camPosition().z, -1.5f);
}

TEST(FollowCamera, LooksDownOverTheShoulderAndFurtherWhenTheTargetHidesSomeone) {
  // A state that looks down 20 degrees; a man 1.5 m beyond the hero stands where the hero's
  // body hides him from the right shoulder, another stands well clear.
  CameraRig r([](Scene& s) {
    SceneObject& hidden = placed(s, "Hidden", {0, 0, 0});
    hidden.addComponent<CapsuleCollider>().setCenter(Vec3{0, 1.0f, 0});
    hidden.setActive(false);
    SceneObject& clear = placed(s, "Clear", {3, 0, 1.5f});
    clear.addComponent<CapsuleCollider>().setCenter(Vec3{0, 1.0f, 0});
  });
  r.cam->states = {{"Default", 1.8f, 3.0f, 1.0f, 60, 20}, {"Aiming", 1.5f, 1.5f, 0.4f, 50, 0}};
  r.cam->frontTilt = 30.0f;
  r.cam->ChangeState("Default", false);
  r.run(1);
  EXPECT_NEAR(r.cam->sceneObject().eulerAngles().x, 20.0f, 0.01f) << "down by the state's pitch";
  EXPECT_GT(r.camPosition().y, 1.8f) << "the orbit raises the camera";
  EXPECT_NEAR(r.cam->currentTilt, 0.0f, 1e-3f) << "the clear man is seen as it is";
  // Put the other man on the line from the camera through the hero: the view tilts down.
  SceneObject& hidden = *r.rt.scene()->findPath("Hidden");
  const Vec3 hero{0, 0, 0};
  Vec3 away = hero - r.camPosition();
  away.y = 0.0f;
  hidden.setPosition(hero + glm::normalize(away) * 1.5f);
  hidden.setActive(true);
  r.run(1);
  EXPECT_GT(r.cam->currentTilt, 25.0f);
  EXPECT_NEAR(r.cam->sceneObject().eulerAngles().x, 20.0f + r.cam->currentTilt, 0.01f);
  // Aiming is level at once, whatever stands there: shots go along the view.
  r.cam->ChangeState("Aiming", true);
  r.frames(1);
  EXPECT_NEAR(r.cam->sceneObject().eulerAngles().x, 0.0f, 1e-3f);
  hidden.setActive(false);
  r.cam->ChangeState("Default", true);
  r.run(1);
  EXPECT_NEAR(r.cam->sceneObject().eulerAngles().x, 20.0f, 0.05f) << "and back down smoothly";
}

TEST(AimCanvas, TheScopeCameraFieldOfViewFollowsTheZoom) {
  CameraRig r;
  struct Case {
    float zoom, fieldOfView;
  };
  // The expected values fit 60 minus the zoom, held within 1 to 179: 20 gives 40, 60 would give 0
  // and becomes 1, and -200 would give 260 and becomes 179.
  for (Case k : {Case{0, 60}, Case{20, 40}, Case{60, 1}, Case{-200, 179}}) {
    r.canvas->UpdateScopeCamera({0, 1, 0}, {0, 1, 10}, k.zoom);
    EXPECT_FLOAT_EQ(r.canvas->scopeCamera->fieldOfView, k.fieldOfView) << k.zoom;
  }
  EXPECT_FALSE(r.canvas->scopeCameraShown());
  r.canvas->SetActiveScopeCamera(true, true);
  EXPECT_TRUE(r.canvas->scopeCameraShown());
  EXPECT_TRUE(r.canvas->useScopeUI);
  // The second argument stays true here, yet the scope UI must go off together with the camera.
  r.canvas->SetActiveScopeCamera(false, true);
  EXPECT_FALSE(r.canvas->useScopeUI);
}

}  // namespace
