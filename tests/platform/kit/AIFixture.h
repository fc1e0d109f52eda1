#pragma once
// Scenes with the kit's AI fighters: a ground, a player (tagged "Player", a kinematic capsule
// and a character base that takes hits) and enemies with the enemy animator controller
// below, a navigation agent (no mesh: agents walk straight), a melee manager and a fist.

#include <string>

#include "platform/kit/AIMotor.h"
#include "platform/kit/KitFixture.h"
#include "platform/kit/MeleeHitObject.h"
#include "platform/kit/MeleeManager.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/SphereCollider.h"

namespace sf::test {

struct AILevel : KitFixture {
  AnimatorControllerAsset* enemyController = nullptr;

  AILevel() {
    enemyController =
        static_cast<AnimatorControllerAsset*>(&rt.assets().add(makeEnemyController()));
  }

  /// The parameters the kit's AI and the game's enemy rules use (the benchmarks' fighters
  /// declare the same).
  static std::vector<AnimatorParameter> enemyParameters() {
    using K = ParameterKind;
    std::vector<AnimatorParameter> out;
    for (auto [name, kind] :
         std::initializer_list<std::pair<const char*, K>>{{"InputVertical", K::Float},
                                                          {"AttackID", K::Int},
                                                          {"WeakAttack", K::Trigger},
                                                          {"HitDirection", K::Int},
                                                          {"RecoilID", K::Int},
                                                          {"ReactionID", K::Int},
                                                          {"TriggerRecoil", K::Trigger},
                                                          {"TriggerReaction", K::Trigger},
                                                          {"ResetState", K::Trigger},
                                                          {"isDead", K::Bool}})
      out.push_back({name, kind});
    return out;
  }

  /// The states and parameters the kit's AI and the game's enemy rules use. Triggers lead
  /// to states of their own, so a test sees which fired.
  static std::unique_ptr<AnimatorControllerAsset> makeEnemyController() {
    AnimatorController c;
    c.name = "enemy";
    c.parameters = enemyParameters();
    AnimatorLayer layer;
    layer.name = "Base Layer";
    for (const char* s :
         {"Idle", "Attack", "Recoil", "Reaction", "Roll", "Death", "Rifle_Shoot", "Rib Hit"})
      layer.states.push_back(animState(s));
    layer.transitions.push_back({std::string(kAnyState), "Attack", "WeakAttack", {}});
    layer.transitions.push_back({std::string(kAnyState), "Recoil", "TriggerRecoil", {}});
    layer.transitions.push_back({std::string(kAnyState), "Reaction", "TriggerReaction", {}});
    c.layers.push_back(std::move(layer));
    return std::make_unique<AnimatorControllerAsset>(
        std::make_shared<const AnimatorController>(std::move(c)));
  }

  static SceneObject& player(Scene& s, const Vec3& at) {
    SceneObject& p = placed(s, "Player", at);
    p.setTag("Player");
    characterBody(p);
    p.addComponent<CharacterBase>();
    return p;
  }

  /// An enemy facing +z with a fist 0.8 ahead, 1 up, that deals `fistDamage`.
  template <class T = AIMotor>
  T& enemy(Scene& s, const std::string& name, const Vec3& at, int fistDamage = 15) {
    SceneObject& e = placed(s, name, at);
    characterBody(e);
    e.addComponent<Animator>().controller = enemyController;
    e.addComponent<NavAgent>();
    auto& melee = e.addComponent<MeleeManager>();
    SceneObject& fist = placed(s, "Fist", {0, 1, 0.8f}, &e);
    auto& fistCollider = fist.addComponent<SphereCollider>();
    fistCollider.setRadius(0.3f);
    fistCollider.setTrigger(true);
    auto& hit = fist.addComponent<MeleeHitObject>();
    hit.bodyPart = "RightHand";
    hit.damageValue = fistDamage;
    melee.hitObjects.push_back(&hit);
    return e.addComponent<T>();
  }

  template <class T = AIMotor>
  T& ai(std::string_view path) {
    return *at(path).getComponent<T>();
  }
  std::string_view state(std::string_view path) {
    return at(path).getComponent<Animator>()->currentStateName(0);
  }
};

}  // namespace sf::test
