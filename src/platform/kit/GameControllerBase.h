#pragma once
// The character kit's game controller: one per scene. It takes the scene's player
// character (an object tagged "Player" carrying a character) as the live player, or
// spawns one from the player template at the spawn point; it keeps the body of a player
// who died in `oldPlayer` and, with a template set, respawns the player after the
// respawn delay. Without a template it does nothing further on a death.

#include "platform/core/Singleton.h"
#include "platform/core/TypeBuilder.h"

namespace sf {

class CharacterBase;

class GameControllerBase : public Behaviour {
  SF_COMPONENT(GameControllerBase, Behaviour)
 public:
  static void describe(TypeBuilder<GameControllerBase>& t);

  Ref<SceneObject> spawnPoint;
  TemplateRef playerTemplate;
  float respawnTimer = 4.0f;  // seconds of scaled time
  bool destroyBodyAfterDead = false;
  /// Raised at start when the scene's player is already dead.
  Event onReloadScene;
  Ref<SceneObject> currentPlayer;
  Ref<CharacterBase> currentController;
  /// The body of the player character that died last.
  Ref<SceneObject> oldPlayer;

  /// The controller of the running scene.
  static inline SingletonRef<GameControllerBase> instance{"vGameController", "instance"};

  void onStart() override { startUp(); }

  /// Strips a dead body of its components (behaviours, colliders, physics body, animator),
  /// so only the posed objects remain.
  void cleanUpBody(SceneObject& body);
  /// Spawns a player from the template at the spawn point (or at the template's placement).
  void spawnPlayer();

 protected:
  /// The kit's start-up: single instance, live player, death watch.
  void startUp();
  Sequence RespawnPlayer();

 private:
  void watch(CharacterBase& character);
};

}  // namespace sf
