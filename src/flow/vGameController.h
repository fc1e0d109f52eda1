#pragma once
// The kit's game controller with the game's level entry operations, bound to buttons by
// name: enter a level through the loading scene, go to a scene, retry after a loss,
// reload the running scene. Each gives the advertising service its chance.

#include "platform/kit/GameControllerBase.h"

namespace sf {

class vGameController : public GameControllerBase {
  SF_COMPONENT(vGameController, GameControllerBase)
 public:
  static void describe(TypeBuilder<vGameController>& t);

  /// Pre-loads a rewarded video, then runs the kit's start-up.
  void onStart() override;

  /// Requests "loadinglevel", stores `name` under "levelload", shows an interstitial if ready.
  void LoadingLevel(const std::string& name);
  /// Requests scene `name` directly; shows an interstitial if ready.
  void Mainmenu(const std::string& name);
  /// Strips the dead body, requests scene `name`, destroys the body when asked to, and
  /// shows a rewarded video if ready.
  void ResetScene(const std::string& name);
  /// As ResetScene with the running scene's own name and without the advertisement.
  void ResetGame();

 private:
  void resetTo(const std::string& name);
};

}  // namespace sf
