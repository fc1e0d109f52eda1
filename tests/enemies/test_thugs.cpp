// Street thugs: waking at 4 units and dying from one kick, the fighter that dies at the fifth
// kick and idles in "ArrivalFightingMain" until the player comes near, and the follower.

#include <gtest/gtest.h>

#include "enemies/Mafia.h"
#include "enemies/MafiaScript.h"
#include "enemies/Mainmafia.h"
#include "platform/services/MinimapItem.h"
#include "player/PlayerFixture.h"

namespace sf::test {
namespace {

/// The thugs' states and parameters; the triggers "Run" and "Fight" lead to states of those
/// names, so a test sees which fired.
std::unique_ptr<AnimatorControllerAsset> thugController() {
  AnimatorController c;
  c.name = "thug";
  c.parameters = {{"fight", ParameterKind::Bool},
                  {"Run", ParameterKind::Trigger},
                  {"Fight", ParameterKind::Trigger}};
  AnimatorLayer layer;
  layer.name = "Base Layer";
  for (const char* state : {"New State", "Run", "Fight", "Rib Hit", "Running@Zombie Death"})
    layer.states.push_back(animState(state));
  layer.transitions.push_back({std::string(kAnyState), "Run", "Run", {}});
  layer.transitions.push_back({std::string(kAnyState), "Fight", "Fight", {}});
  c.layers.push_back(std::move(layer));
  return std::make_unique<AnimatorControllerAsset>(
      std::make_shared<const AnimatorController>(std::move(c)));
}

/// A scene of the given name with the player at the origin, one thug (component T) at
/// `thugAt` with its animator, agent (disabled unless `agentOn`), audio, minimap icon,
/// capsule, marker, extra collider object and hit volumes, and a kick volume parked away.
template <class T>
struct ThugLevel : PlayerLevel {
  T* thug = nullptr;
  ThugLevel(const std::string& scene, const Vec3& thugAt, bool agentOn = false) {
    auto* ctrl = static_cast<AnimatorControllerAsset*>(&rt.assets().add(thugController()));
    auto* kickSound = static_cast<AudioClipAsset*>(
        &rt.assets().add(std::make_unique<AudioClipAsset>("kick", 0.2)));
    addLevel(scene, 1, 1, [=](Scene& s, vThirdPersonController&) {
      SceneObject& o = placed(s, "Thug", thugAt);
      characterBody(o);
      o.addComponent<Animator>().controller = ctrl;
      o.addComponent<NavAgent>().setEnabled(agentOn);
      o.addComponent<AudioSource>().clip = kickSound;
      o.addComponent<MinimapItem>();
      for (const char* part : {"Fist", "Foot", "Marker", "ExtraCollider"})
        placed(s, part, {0, 1, 0}, &o)
            .setActive(std::string(part) != "Fist" && std::string(part) != "Foot");
      auto& c = o.addComponent<T>();
      c.player = s.findPath("Player");
      if constexpr (std::is_same_v<T, MafiaScript>) {
        c.punchcolider = s.findPath("Thug/Fist");
        c.footcolider = s.findPath("Thug/Foot");
        c.destroyicon = s.findPath("Thug/Marker");
        c.enemycolid = s.findPath("Thug/ExtraCollider");
      }
      SceneObject& kick = placed(s, "KickVolume", {10, 1, 0});
      kick.setTag("Kicking");
      kick.addComponent<PhysicsBody>().setKinematic(true);
      auto& volume = kick.addComponent<SphereCollider>();
      volume.setRadius(0.3f);
      volume.setTrigger(true);
    });
    begin(scene);
    thug = at("Thug").getComponent<T>();
  }
  void kickIt() {
    at("KickVolume").setPosition(at("Thug").position() + Vec3{0, 1, 0});
    frames(1);
    at("KickVolume").setPosition({10, 1, 0});
    frames(1);
  }
  NavAgent& agent() { return *at("Thug").getComponent<NavAgent>(); }
  Animator& anim() { return *at("Thug").getComponent<Animator>(); }
  std::string_view thugState() { return anim().currentStateName(0); }
};

// ---- Mafia ------------------------------------------------------------------------------

TEST(Mafia, WakesWhenThePlayerIsWithinFourUnits) {
  for (float d : {4.0f, 4.01f}) {
    SCOPED_TRACE(d);
    ThugLevel<Mafia> t("street", {0, 0, d});
    const bool wakes = d <= 4.0f;
    EXPECT_EQ(t.logged("Updtare"), wakes ? 1 : 0);
    EXPECT_EQ(t.agent().enabled(), wakes);
    EXPECT_EQ(t.anim().getBool("fight"), wakes);
    t.run(1.0);
    EXPECT_EQ(t.at("Thug").position().z < d - 0.5f, wakes);  // runs at the player
  }
}

TEST(Mafia, OneKickKillsItAndItGoesThreeSecondsAfterItsFirstDeath) {
  ThugLevel<Mafia> t("street", {0, 0, 8});
  t.kickIt();
  EXPECT_EQ(t.thug->currentHealth, 0);
  EXPECT_FALSE(t.thug->death);
  EXPECT_EQ(t.thugState(), "Running@Zombie Death");
  EXPECT_FALSE(t.agent().enabled());
  EXPECT_TRUE(t.at("Thug").getComponent<MinimapItem>()->iconRemoved());
  t.run(1.0);
  t.kickIt();  // in the 3 s before it goes: the hit and the death steps again
  EXPECT_EQ(t.thug->currentHealth, -100);
  EXPECT_EQ(t.thugState(), "Running@Zombie Death");
  t.frames(150 - 2 - 50 - 2 - 1);  // to just before 3 s after the first death
  EXPECT_NE(t.scene().findPath("Thug"), nullptr);
  t.frames(2);
  EXPECT_EQ(t.scene().findPath("Thug"), nullptr);
}

// ---- MafiaScript ------------------------------------------------------------------------

TEST(MafiaScript, DiesAtTheFifthKickAndCannotBeKickedAgain) {
  ThugLevel<MafiaScript> t("street", {0, 0, 8});
  for (int kick = 1; kick <= 4; ++kick) t.kickIt();
  EXPECT_EQ(t.thug->currentHealth, 20);
  EXPECT_EQ(t.thugState(), "Rib Hit");
  EXPECT_TRUE(t.at("Thug").getComponent<CapsuleCollider>()->enabled());
  t.kickIt();
  EXPECT_EQ(t.thug->currentHealth, 0);
  EXPECT_EQ(t.logged("Lifelose"), 5);
  EXPECT_EQ(t.at("Thug").getComponent<AudioSource>()->playCount(), 5);
  EXPECT_EQ(t.thugState(), "Running@Zombie Death");
  EXPECT_FALSE(t.at("Thug").getComponent<CapsuleCollider>()->enabled());
  EXPECT_FALSE(t.shown("Thug/Marker"));
  EXPECT_FALSE(t.shown("Thug/ExtraCollider"));
  EXPECT_TRUE(t.at("Thug").getComponent<MinimapItem>()->iconRemoved());
  EXPECT_FALSE(t.agent().enabled());
  EXPECT_TRUE(t.thug->chace);
  t.kickIt();
  EXPECT_EQ(t.thug->currentHealth, 0);
  EXPECT_EQ(t.logged("Lifelose"), 5);
  // A dead thug never fights again, even at close range.
  t.at("Thug").setPosition({0, 0, 0.2f});
  t.frames(5);
  EXPECT_FALSE(t.agent().enabled());
  EXPECT_EQ(t.thugState(), "Running@Zombie Death");
}

TEST(MafiaScript, FightsAtThreeTenthsOfAUnitWithTheAgentOffAndFollowsBeyond) {
  for (float d : {0.3f, 0.31f}) {
    SCOPED_TRACE(d);
    ThugLevel<MafiaScript> t("street", {0, 0, d});
    const bool fights = d <= 0.3f;
    EXPECT_EQ(!t.thug->chace, fights);
    EXPECT_EQ(!t.thug->idle, fights);
    EXPECT_FALSE(t.agent().enabled());
    if (!fights) continue;
    t.frames(2);
    EXPECT_EQ(t.thugState(), "Fight");
    t.at("Player Instance").setPosition({0, 0, -3});  // he steps back: the thug follows
    t.frames(1);
    EXPECT_TRUE(t.agent().enabled());
    t.run(0.5);
    EXPECT_LT(t.at("Thug").position().z, 0.0f);
  }
}

TEST(MafiaScript, OutsideTheArrivalSceneTheAgentKeepsItsSceneStateUntilTheFirstContact) {
  ThugLevel<MafiaScript> t("street", {0, 0, 6}, true);
  t.run(0.5);
  EXPECT_TRUE(t.agent().enabled());
  EXPECT_LT(t.at("Thug").position().z, 5.5f);  // walks to the player at once
}

TEST(MafiaScript, InTheArrivalSceneItIdlesUntilThePlayerIsNearerThanThree) {
  struct Case {
    float distance;
    bool runs;
  };
  for (Case c : {Case{3.0f, false}, Case{2.9f, true}, Case{5.0f, false}}) {
    SCOPED_TRACE(c.distance);
    ThugLevel<MafiaScript> t("ArrivalFightingMain", {0, 0, c.distance}, true);
    // The first frame measures from a stored distance of 0: it idles and switches the agent off.
    EXPECT_EQ(t.thugState(), "New State");
    EXPECT_FALSE(t.agent().enabled());
    t.frames(1);
    EXPECT_EQ(t.agent().enabled(), c.runs);
    EXPECT_EQ(t.thugState(), c.runs ? "Run" : "New State");
  }
}

TEST(MafiaScript, AnimationEventsSwitchItsHitVolumes) {
  ThugLevel<MafiaScript> t("street", {0, 0, 8});
  struct Case {
    const char* op;
    const char* volume;
    bool shown;
  };
  for (Case c :
       {Case{"punchcollideOn", "Thug/Fist", true}, Case{"punchcollideOff", "Thug/Fist", false},
        Case{"FootcollideOn", "Thug/Foot", true}, Case{"FootcollideOff", "Thug/Foot", false}}) {
    SCOPED_TRACE(c.op);
    EXPECT_EQ(t.rt.callOperation(*t.thug, c.op, std::nullopt), CallStatus::Ok);
    EXPECT_EQ(t.shown(c.volume), c.shown);
  }
}

// ---- Mainmafia --------------------------------------------------------------------------

TEST(Mainmafia, FollowsThePlayerAllTheTime) {
  ThugLevel<Mainmafia> t("street", {0, 0, 6}, true);
  t.run(1.0);
  EXPECT_LT(t.at("Thug").position().z, 3.0f);
  EXPECT_LT(glm::dot(t.at("Thug").forward(), math::kForward), -0.99f);
  t.at("Player Instance").setPosition({6, 0, 0});
  t.run(3.0);
  EXPECT_LT(math::distance(t.at("Thug").position(), Vec3{6, 0, 0}), 0.5f);
}

}  // namespace
}  // namespace sf::test
