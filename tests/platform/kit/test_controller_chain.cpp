// The kit's third-person controller chain: camera-relative movement, collisions, the
// movement actions, the animator feed, the end-of-frame loop and the single-instance slot.

#include <gtest/gtest.h>

#include "KitFixture.h"
#include "platform/core/TypeInfo.h"
#include "platform/kit/CharacterAnimatorLayer.h"
#include "platform/kit/InputBindingField.h"
#include "platform/kit/ThirdPersonInput.h"
#include "platform/services/Application.h"

namespace sf::test {
namespace {

/// A game class on the kit that replaces the per-frame and start steps, as the game's own
/// player controller does; the kit must keep moving it through its end-of-frame loop.
class ReplacingPlayer : public CharacterAnimatorLayer {
  SF_COMPONENT(ReplacingPlayer, CharacterAnimatorLayer)
 public:
  int updates = 0;
  void onStart() override { claimInstanceSlot(); }
  void onUpdate() override { ++updates; }
};
SF_DEFINE_COMPONENT(ReplacingPlayer)

struct Player {
  SceneObject* object = nullptr;
  CharacterAnimatorLayer* cc = nullptr;
};

Player addPlayer(Scene& s, const std::string& name = "Player", const Vec3& at = {0, 0, 0}) {
  SceneObject& o = placed(s, name, at);
  o.setTag("Player");
  characterBody(o);
  auto& cc = o.addComponent<CharacterAnimatorLayer>();
  o.addComponent<ThirdPersonInput>();
  return {&o, &cc};
}

struct ChainTest : KitFixture {
  Player player;
  Scene& begin(std::function<void(Scene&)> extra = {}) {
    addScene("s", [this, extra](Scene& s) {
      ground(s);
      player = addPlayer(s);
      if (extra) extra(s);
    });
    Scene& s = start("s");
    frames(1);
    return s;
  }
  void walk(float h, float v, double seconds) {
    input().setVirtualAxis("Horizontal", h);
    input().setVirtualAxis("Vertical", v);
    run(seconds);
  }
  Vec3 pos() const { return player.object->position(); }
};

TEST(ThirdPersonMotor, WalksRelativeToTheMainCamerasFlattenedView) {
  struct Case {
    const char* name;
    bool camera;
    float yaw, pitch;  // of the camera
    float h, v;        // input
    Vec3 heading;      // expected unit direction of travel
  };
  const Case cases[] = {
      {"no camera: world axes", false, 0, 0, 0, 1, {0, 0, 1}},
      {"camera ahead", true, 0, 0, 0, 1, {0, 0, 1}},
      {"camera turned right", true, 90, 0, 0, 1, {1, 0, 0}},
      {"camera looking down still walks flat", true, 90, 60, 0, 1, {1, 0, 0}},
      {"right is the camera's right", true, 90, 0, 1, 0, {0, 0, -1}},
      {"backwards", true, 180, 0, 0, 1, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    ChainTest t;
    t.begin([&](Scene& s) {
      if (c.camera) mainCamera(s, {0, 3, -4}, 0).setLocalRotation(math::euler({c.pitch, c.yaw, 0}));
    });
    t.walk(c.h, c.v, 1.0);
    Vec3 moved = t.pos();
    EXPECT_NEAR(moved.y, 0.0f, 1e-3f) << c.name;
    // Running speed (full input) for about a second.
    EXPECT_NEAR(math::magnitude(moved), t.player.cc->runningSpeed, 0.2f) << c.name;
    EXPECT_GT(glm::dot(math::normalized(moved), c.heading), 0.999f) << c.name;
    // In free locomotion the character turns toward where it walks.
    EXPECT_GT(glm::dot(t.player.object->forward(), c.heading), 0.99f) << c.name;
  }
}

TEST(ThirdPersonMotor, StaticCollidersStopTheCapsuleAndItSlidesAlong) {
  {
    ChainTest t;
    // A wall across the way: its near face at z = 2.
    t.begin([](Scene& s) { solidBox(s, "Wall", {0, 1, 2.5f}, {10, 2, 1}); });
    t.walk(0, 1, 3.0);
    float radius = t.player.cc->capsuleRadius;
    EXPECT_LT(t.pos().z, 2.0f - radius + 0.01f);
    EXPECT_GT(t.pos().z, 2.0f - radius - 0.1f);
    // Walking diagonally into it keeps the capsule out and slides it along the wall.
    t.walk(1, 1, 1.0);
    EXPECT_LT(t.pos().z, 2.0f - radius + 0.01f);
    EXPECT_GT(t.pos().x, 1.0f);
  }
  // Trigger volumes do not block. (One fixture at a time: the kit's slot is class-wide.)
  ChainTest u;
  u.begin([](Scene& s) { triggerBox(s, "Zone", {0, 1, 2.5f}, {10, 2, 1}, "Destination"); });
  u.walk(0, 1, 2.0);
  EXPECT_GT(u.pos().z, 5.0f);
}

TEST(ThirdPersonMotor, FallsToTheGroundAndJumpsBackOntoIt) {
  ChainTest t;
  t.begin();
  t.player.object->setPosition({0, 2, 0});
  t.run(0.1);
  EXPECT_FALSE(t.player.cc->isGrounded);
  t.run(1.5);
  EXPECT_TRUE(t.player.cc->isGrounded);
  EXPECT_NEAR(t.pos().y, 0.0f, 0.03f);

  t.player.cc->Jump();
  EXPECT_TRUE(t.player.cc->isJumping);
  float peak = 0;
  for (int i = 0; i < 100; ++i) {
    t.frames(1);
    peak = std::max(peak, t.pos().y);
  }
  EXPECT_NEAR(peak, t.player.cc->jumpHeight, 0.1f);
  EXPECT_TRUE(t.player.cc->isGrounded);
  EXPECT_FALSE(t.player.cc->isJumping);
  EXPECT_NEAR(t.pos().y, 0.0f, 0.03f);
}

TEST(ThirdPersonMotor, SpeedFollowsStanceAndInput) {
  struct Case {
    const char* name;
    float v;
    bool sprint, crouch;
    float ThirdPersonMotor::*speed;
  };
  const Case cases[] = {
      {"full input runs", 1, false, false, &ThirdPersonMotor::runningSpeed},
      {"sprint held", 1, true, false, &ThirdPersonMotor::sprintSpeed},
      {"crouched walks even when sprint is held", 1, true, true, &ThirdPersonMotor::walkSpeed},
  };
  for (const Case& c : cases) {
    ChainTest t;
    t.begin();
    if (c.crouch) t.player.cc->Crouch();
    if (c.sprint) t.input().setHeld("LeftShift", true);
    t.walk(0, c.v, 1.0);
    EXPECT_NEAR(t.pos().z, t.player.cc->*c.speed, 0.15f) << c.name;
  }
  // A small input walks (half the walking speed's distance at half input).
  ChainTest small;
  small.begin();
  small.walk(0, 0.5f, 1.0);
  EXPECT_NEAR(small.pos().z, small.player.cc->walkSpeed * 0.5f, 0.1f);
}

TEST(ThirdPersonMotor, StrafeToggleFollowsTheLocomotionType) {
  struct Case {
    LocomotionType type;
    bool afterToggle;
  };
  for (Case c : {Case{LocomotionType::FreeWithStrafe, true}, Case{LocomotionType::OnlyFree, false},
                 Case{LocomotionType::OnlyStrafe, true}}) {
    ChainTest t;
    t.begin();
    t.player.cc->locomotionType = c.type;
    t.frames(1);
    t.input().pressForOneFrame("Tab");
    t.frames(2);
    EXPECT_EQ(t.player.cc->isStrafing, c.afterToggle)
        << choiceNames(c.type)[static_cast<int>(c.type)];
  }
  // While strafing the character keeps facing the camera's view and steps sideways.
  ChainTest t;
  t.begin([](Scene& s) { mainCamera(s, {0, 2, -4}, 0); });
  t.input().pressForOneFrame("Tab");
  t.walk(1, 0, 1.0);
  EXPECT_TRUE(t.player.cc->isStrafing);
  EXPECT_GT(t.pos().x, 2.0f);
  EXPECT_GT(glm::dot(t.player.object->forward(), math::kForward), 0.999f);
}

TEST(ThirdPersonMotor, RollIsATimedActionThatLocksTheInput) {
  ChainTest t;
  t.begin();
  t.input().pressForOneFrame("Q");
  t.frames(2);
  EXPECT_TRUE(t.player.cc->isRolling);
  EXPECT_TRUE(t.player.cc->isInAnAction());
  // A jump is refused during the roll; the roll carries the character ahead.
  t.player.cc->Jump();
  EXPECT_FALSE(t.player.cc->isJumping);
  t.run(t.player.cc->rollDuration + 0.1);
  EXPECT_FALSE(t.player.cc->isRolling);
  EXPECT_NEAR(t.pos().z, t.player.cc->rollSpeed * t.player.cc->rollDuration, 0.2f);
}

TEST(ThirdPersonMotor, TurnsTowardATargetAndWithAnotherTransform) {
  ChainTest t;
  t.begin([](Scene& s) {
    placed(s, "Target", {5, 3, 0});
    placed(s, "Guide", {0, 0, 0}).setLocalRotation(math::euler({30, -90, 0}));
  });
  t.player.cc->RotateToTarget(t.at("Target"));
  EXPECT_NEAR(t.player.object->eulerAngles().y, 90.0f, 0.01f);
  EXPECT_NEAR(t.player.object->eulerAngles().x, 0.0f, 0.01f);
  t.player.cc->RotateWithAnotherTransform(t.at("Guide"));
  EXPECT_NEAR(t.player.object->eulerAngles().y, -90.0f, 0.01f);
  EXPECT_NEAR(t.player.object->eulerAngles().x, 0.0f, 0.01f);
}

TEST(CharacterAnimatorLayer, FeedsTheInputAndStopsForTaggedActions) {
  ChainTest t;
  t.begin([&t](Scene& s) {
    auto& ctrl = t.controller("player", {animState("Idle"), animState("Open Door", "CustomAction")},
                              {{"InputVertical", ParameterKind::Float},
                               {"InputHorizontal", ParameterKind::Float},
                               {"IsGrounded", ParameterKind::Bool},
                               {"isDead", ParameterKind::Bool}});
    s.findPath("Player")->addComponent<Animator>().controller = &ctrl;
  });
  Animator& anim = *t.player.object->getComponent<Animator>();
  t.walk(0, 1, 1.0);
  EXPECT_NEAR(*anim.getFloat("InputVertical"), 1.0f, 0.01f);
  EXPECT_NEAR(*anim.getFloat("InputHorizontal"), 0.0f, 0.01f);
  EXPECT_EQ(anim.getBool("IsGrounded"), true);

  anim.play("Open Door");
  EXPECT_TRUE(t.player.cc->isAnyLayerInTag("CustomAction"));
  EXPECT_FALSE(t.player.cc->isAnyLayerInTag("Reload"));
  EXPECT_TRUE(t.player.cc->isInAnAction());
  float z = t.pos().z;
  t.run(0.5);  // the input is still held, but the character stands...
  EXPECT_FLOAT_EQ(t.pos().z, z);
  EXPECT_NEAR(*anim.getFloat("InputVertical"), 0.0f, 0.01f);
  t.player.cc->Jump();
  EXPECT_FALSE(t.player.cc->isJumping);
  anim.play("Idle");
  EXPECT_FALSE(t.player.cc->isInAnAction());
  t.run(0.5);
  EXPECT_GT(t.pos().z, z + 1.0f);  // ...and walks on once the action is over
}

TEST(CharacterAnimatorLayer, TheEndOfFrameLoopDrivesAClassThatReplacesTheSteps) {
  KitFixture t;
  t.addScene("s", [&t](Scene& s) {
    ground(s);
    SceneObject& o = placed(s, "Player", {0, 0, 0});
    characterBody(o);
    auto& ctrl = t.controller("player", {animState("Idle"), animState("Death")},
                              {{"isDead", ParameterKind::Bool}});
    o.addComponent<Animator>().controller = &ctrl;
    o.addComponent<ReplacingPlayer>();
  });
  t.start("s");
  t.frames(1);
  SceneObject& o = t.at("Player Instance");
  auto& p = *o.getComponent<ReplacingPlayer>();
  p.input = {0, 0, 1};
  t.run(1.0);
  EXPECT_GT(o.position().z, 3.0f);
  EXPECT_GT(p.updates, 40);

  // Hiding the object ends its sequences; showing it again restarts the loop.
  o.setActive(false);
  t.frames(2);
  o.setActive(true);
  float z = o.position().z;
  t.run(0.5);
  EXPECT_GT(o.position().z, z + 1.0f);

  // The death check runs in the loop: health at 0 marks the death and plays its state.
  p.currentHealth = 0;
  t.frames(1);
  EXPECT_TRUE(p.isDead);
  Animator& anim = *o.getComponent<Animator>();
  EXPECT_EQ(anim.getBool("isDead"), true);
  EXPECT_EQ(anim.currentStateName(0), "Death");
  z = o.position().z;
  t.run(0.5);
  EXPECT_FLOAT_EQ(o.position().z, z);  // the dead do not walk
  EXPECT_TRUE(t.errors().empty());
}

TEST(CharacterAnimatorLayer, OnePlayerHoldsTheSlotPerScene) {
  KitFixture t;
  for (const char* name : {"a", "b"})
    t.addScene(name, [](Scene& s) {
      addPlayer(s, "First");
      addPlayer(s, "Second", {3, 0, 0});
    });
  t.start("a");
  t.frames(2);
  EXPECT_NE(t.scene().findPath("First Instance"), nullptr);
  EXPECT_EQ(t.scene().findPath("Second"), nullptr);
  EXPECT_EQ(t.scene().findPath("Second Instance"), nullptr);
  EXPECT_EQ(CharacterAnimatorLayer::instance.get(),
            t.at("First Instance").getComponent<CharacterAnimatorLayer>());
  EXPECT_FALSE(t.rt.service<Application>().cursorVisible());  // the player hides the cursor

  // The next scene's first player takes the slot over from the destroyed one.
  t.rt.loadScene("b");
  t.frames(3);
  ASSERT_NE(t.scene().findPath("First Instance"), nullptr);
  EXPECT_EQ(CharacterAnimatorLayer::instance.get(),
            t.at("First Instance").getComponent<CharacterAnimatorLayer>());
}

TEST(ThirdPersonInput, BindingsAreAuthoredAsListsOfControlNames) {
  const FieldInfo* field = ThirdPersonInput::staticType().findField("sprintInput");
  ASSERT_NE(field, nullptr);
  ThirdPersonInput input;
  EXPECT_TRUE(field->set(input, FieldValue{FieldList{std::string("K"), std::string("RT"),
                                                     std::string("Go"), std::string("axis")}}));
  EXPECT_EQ(input.sprintInput.keyboard, "K");
  EXPECT_EQ(input.sprintInput.gamepad, "RT");
  EXPECT_EQ(input.sprintInput.touch, "Go");
  EXPECT_TRUE(input.sprintInput.gamepadAxis);
  InputBinding back;
  EXPECT_TRUE(FieldCodec<InputBinding>::decode(field->get(input), back));
  EXPECT_EQ(back.touch, "Go");
  for (FieldList bad :
       {FieldList{std::string("K")},
        FieldList{std::string("K"), std::string("RT"), std::string("Go"), std::string("trigger")},
        FieldList{std::string("K"), std::int64_t{3}, std::string("Go")}})
    EXPECT_FALSE(field->set(input, FieldValue{bad}));
}

}  // namespace
}  // namespace sf::test
