/*
 * Finds or spawns the scene's player and replaces it after a death when a template is assigned.
 * Start-up settles the instance slot first, then looks for a tagged player and falls back to the
 * template. The death listener set by `watch` starts the respawn sequence, which clears the old
 * body and spawns a character that is watched in its turn.
 */
#include "platform/kit/GameControllerBase.h"

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SingletonField.h"
#include "platform/kit/CharacterBase.h"

namespace sf {

SF_DEFINE_COMPONENT(GameControllerBase)

void GameControllerBase::describe(TypeBuilder<GameControllerBase>& t) {
  t.summary(
      "One per scene: takes or spawns the player, keeps a dead player's body, respawns with a "
      "template.");
  t.field("spawnPoint", &GameControllerBase::spawnPoint);
  t.field("playerTemplate", &GameControllerBase::playerTemplate);
  t.field("respawnTimer", &GameControllerBase::respawnTimer);
  t.field("destroyBodyAfterDead", &GameControllerBase::destroyBodyAfterDead);
  t.field("onReloadScene", &GameControllerBase::onReloadScene);
  t.state("currentPlayer", &GameControllerBase::currentPlayer);
  t.state("currentController", &GameControllerBase::currentController);
  t.state("oldPlayer", &GameControllerBase::oldPlayer);
  t.classWide("instance", &GameControllerBase::instance);
  t.sequence("RespawnPlayer", &GameControllerBase::RespawnPlayer);
}

void GameControllerBase::startUp() {
  // A failed claim matters only when another controller holds the slot; the holder itself carries
  // on.
  if (!instance.claim(this) && instance.get() != this) {
    scene().destroy(sceneObject());
    return;
  }
  std::vector<SceneObject*> players;
  scene().findAllWithTag("Player", players);
  for (SceneObject* p : players)
    if (auto* c = p->getComponent<CharacterBase>()) {
      // The first tagged object with a character wins; a tagged object without one is passed over.
      currentPlayer = p;
      currentController = c;
      break;
    }
  if (!currentPlayer.alive() && playerTemplate.assigned()) spawnPlayer();
  if (CharacterBase* c = currentController.get()) {
    watch(*c);
    // A character that is already dead will not report a death again, so the listener alone would
    // wait forever; the reload event is raised here instead.
    if (c->isDead) onReloadScene.invoke(runtime(), sceneObject().path());
  }
}

void GameControllerBase::watch(CharacterBase& character) {
  // The listener is stored in the character and may outlive this controller, so it holds a
  // reference it can test, not a bare pointer.
  Ref<GameControllerBase> self = this;
  character.listenDeath([self](CharacterBase& dead) {
    GameControllerBase* gc = self.get();
    if (!gc) return;
    // Recorded before the sequence starts, because the sequence reads it after its wait.
    gc->oldPlayer = &dead.sceneObject();
    if (gc->playerTemplate.assigned()) gc->startSequence(&GameControllerBase::RespawnPlayer);
  });
}

void GameControllerBase::spawnPlayer() {
  SceneObject& source = *playerTemplate;
  SceneObject* at = spawnPoint.get();
  SceneObject& player =
      at ? scene().spawn(source, at->position(), at->rotation()) : scene().spawn(source);
  currentPlayer = &player;
  currentController = player.getComponent<CharacterBase>();
  // Listeners belong to one character, so each spawned one must be watched anew, or its death
  // would start no respawn.
  if (CharacterBase* c = currentController.get()) watch(*c);
}

Sequence GameControllerBase::RespawnPlayer() {
  co_await waitSeconds(respawnTimer);
  // The body may have been destroyed during the wait; the clean-up is then skipped and the new
  // player still comes.
  if (SceneObject* body = oldPlayer.get()) {
    cleanUpBody(*body);
    // When this is off, the body stays in the scene with its components removed.
    if (destroyBodyAfterDead) scene().destroy(*body);
  }
  spawnPlayer();
}

void GameControllerBase::cleanUpBody(SceneObject& body) {
  // Everything that moves or thinks goes; transforms (the posed bones) stay.
  for (const auto& c : body.components()) scene().destroy(*c);
}

}  // namespace sf
