/*
 * Registers a playable level for tests and steps it to the point where they can act on it.
 * addLevel creates the animator controllers and clips first, then registers a builder that places
 * the objects and points the controller's fields at them. begin starts that scene, runs one frame
 * and fills `player`, so it comes after addLevel and before playerState. shown and playerState
 * then read the outcome back, by object path and by animator state. fist adds one more object to a
 * scene it is handed, for example inside `extra`.
 */
#pragma once
// A level for the player controller, built in code under any scene name: ground, the
// outcome panels, the player with his animator, audio source and hit colliders, five
// sensor objects, the robbers and the bag mission's objects. What a test needs beyond
// that it adds through `extra`.

#include <functional>
#include <string>

#include "enemies/RobbersScript.h"
#include "platform/audio/AudioSource.h"
#include "platform/kit/KitFixture.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/SphereCollider.h"
#include "player/vThirdPersonController.h"

namespace sf::test {

struct PlayerLevel : KitFixture {
  // Null until begin sets it; playerState dereferences it without a check.
  vThirdPersonController* player = nullptr;

  /// Adds the scene `name` (see the file comment) with `destroy` objects tagged "Destroy"
  /// and `destroy2` tagged "Destroy2".
  void addLevel(const std::string& name, int destroy = 1, int destroy2 = 1,
                std::function<void(Scene&, vThirdPersonController&)> extra = {}) {
    auto* ctrl = &controller("player", playerStates());
    auto* robbersCtrl =
        &controller("robbers", {animState("Idle"), animState("Runing"), animState("Closing")});
    auto* pickup = &clip("pickup", 1.2);
    auto* punchSound = static_cast<AudioClipAsset*>(
        &rt.assets().add(std::make_unique<AudioClipAsset>("punch", 0.4)));
    // The builder copies the counts, the asset pointers and `extra`, so it stays usable after
    // addLevel has returned.
    addScene(name, [=, this](Scene& s) {
      ground(s);
      SceneObject& canvas = placed(s, "Canvas", {0, 0, 0});
      // Hidden from the start, so a later shown("Canvas/YouWon") means that something opened the
      // panel.
      for (const char* panel : {"YouWon", "YouLose", "RobberDialogue"})
        placed(s, panel, {0, 0, 0}, &canvas).setActive(false);
      // A count of 0 leaves the level without such objects. They share one spot and differ only in
      // name.
      for (int i = 0; i < destroy; ++i)
        placed(s, "Target" + std::to_string(i), {20, 0, 20}).setTag("Destroy");
      for (int i = 0; i < destroy2; ++i)
        placed(s, "Extra" + std::to_string(i), {-20, 0, 20}).setTag("Destroy2");

      SceneObject& robbers = placed(s, "Robbers", {0, 0, 15});
      robbers.addComponent<Animator>().controller = robbersCtrl;
      robbers.addComponent<NavAgent>();
      auto& chase = robbers.addComponent<RobbersScript>();
      // The chase starts switched off, so the robbers stay out of a test until something enables
      // this component.
      chase.setEnabled(false);
      SceneObject& bagSpot = placed(s, "BagSpot", {0, 0, 5});
      placed(s, "Bag", {0, 0, 5});
      placed(s, "Destination", {0, 0, -10}).setActive(false);
      for (int i = 1; i <= 5; ++i) placed(s, "Sphersensor" + std::to_string(i), {0, 1, 0});

      SceneObject& o = placed(s, "Player", {0, 0, 0});
      o.setTag("Player");
      characterBody(o);
      o.addComponent<Animator>().controller = ctrl;
      o.addComponent<AudioSource>().clip = punchSound;
      auto& p = o.addComponent<vThirdPersonController>();
      SceneObject& hand = placed(s, "Hand", {0.3f, 1.2f, 0.3f}, &o);
      hand.setTag("Kicking");
      hand.setActive(false);
      SceneObject& bagInHand = placed(s, "BagInHand", {0.3f, 1, 0}, &o);
      bagInHand.setActive(false);
      for (const char* foot : {"Foot", "Foot2"}) {
        SceneObject& f = placed(s, foot, {0, 0.3f, 0.4f}, &o);
        f.setTag("Kicking");
        f.setActive(false);
      }
      p.youwonpanel = s.findPath("Canvas/YouWon");
      p.youlosepanel = s.findPath("Canvas/YouLose");
      p.RoberDilogue = s.findPath("Canvas/RobberDialogue");
      p.people = &robbers;
      p.anim1 = robbers.getComponent<Animator>();
      p.bag = &bagSpot;
      p.bag1 = s.findPath("Bag");
      p.bag2 = &bagInHand;
      p.Destination = s.findPath("Destination");
      p.animation = pickup;
      p.colider = &hand;
      p.footcolider = s.findPath("Player/Foot");
      p.FootColider = s.findPath("Player/Foot2");
      p.Sphersensor1 = s.findPath("Sphersensor1");
      p.Sphersensor2 = s.findPath("Sphersensor2");
      p.Sphersensor3 = s.findPath("Sphersensor3");
      p.Sphersensor4 = s.findPath("Sphersensor4");
      p.Sphersensor5 = s.findPath("Sphersensor5");
      chase.player = &o;
      // Runs after the wiring, so it can replace fields set above and look up the objects placed
      // here. An empty std::function throws when called, hence the check.
      if (extra) extra(s, p);
    });
  }

  /// Starts `name` and runs its first frame.
  vThirdPersonController& begin(const std::string& name) {
    start(name);
    frames(1);
    // Looked up only once the scene is running. The result is dereferenced below, so the scene
    // must still have an active controller after its first frame.
    player = scene().findActiveComponent<vThirdPersonController>();
    return *player;
  }

  // Parents count too: an active panel under an inactive canvas is not shown.
  bool shown(std::string_view path) { return at(path).activeInHierarchy(); }
  std::string_view playerState() { return player->getComponent<Animator>()->currentStateName(0); }

  static std::vector<AnimatorState> playerStates() {
    auto shortClip = [](const char* n) {
      return std::make_shared<const Clip>(Clip{n, 0.3, false, {}});
    };
    // The four action states get a 0.3 s clip and name Idle as their last argument; Death has
    // neither.
    return {animState("Idle"),
            animState("Quad Punch", {}, shortClip("punch"), "Idle"),
            animState("Kicking", {}, shortClip("kick"), "Idle"),
            animState("Rib Hit", {}, shortClip("hit"), "Idle"),
            animState("Pick Up Item", {}, shortClip("pick"), "Idle"),
            animState("Death")};
  }
};

/// A fist: a kinematic trigger sphere tagged "Punch", parked away from the player.
inline SceneObject& fist(Scene& s) {
  SceneObject& f = placed(s, "Fist", {5, 1, 0});
  f.setTag("Punch");
  f.addComponent<PhysicsBody>().setKinematic(true);
  auto& c = f.addComponent<SphereCollider>();
  // Centred at x = 5, the sphere spans 4.8 to 5.2, clear of the player at the origin until a test
  // moves it.
  c.setRadius(0.2f);
  c.setTrigger(true);
  return f;
}

}  // namespace sf::test
