#pragma once
// The ranged fire of an armed enemy. It holds fire until the player comes closer than 3
// units (or until the enemy AI clears `enemyfire`), then every frame turns toward the player
// and counts down 2.5 times faster than game time; at the end of each countdown it fires:
// the flash shows for that frame, the shot sound plays, the player loses 3 health (not
// clamped) and every active object tagged "Enemy" plays "Rifle_Shoot". The hold is never set
// again, so a live rifleman keeps firing at any distance once released. A rifleman whose
// character (on its object or a parent) has no health left stops firing, its flash out.
//
// A countdown that overshoots restarts at `maxtime`: the remainder does not carry over.

#include <vector>

#include "platform/core/TypeBuilder.h"

namespace sf {

class AudioSource;
class CharacterBase;
class MeshRenderer;

class LookAt : public Behaviour {
  SF_COMPONENT(LookAt, Behaviour)
 public:
  static void describe(TypeBuilder<LookAt>& t);

  // Authored.
  Ref<SceneObject> player;
  Ref<AudioSource> aud;
  /// The flash: shown in the frame of a shot, hidden in the other firing frames.
  Ref<MeshRenderer> rend;
  /// Start value of the shot countdown; shots come every `maxtime` / 2.5 seconds.
  float maxtime = 2.0f;

  // Set by the code.
  float time = 0.0f;                    // the shot countdown
  bool enemyfire = true;                // holding fire
  float dis = 0.0f;                     // distance to the player at the last frame
  std::vector<Ref<SceneObject>> enemy;  // the "Enemy" objects found at the last shot

  void onStart() override;
  void onUpdate() override;

 private:
  /// Whether the character this rifleman belongs to is dead (false without a character).
  bool characterDown() const;
  void shoot();
  std::vector<SceneObject*> found_;  // scratch for the tag search, reused between shots
};

}  // namespace sf
