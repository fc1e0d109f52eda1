#pragma once
// The main menu: starts the advertising service, opens the level selection, toggles the
// sound, links to the store and asks before quitting (the back key shows `ExitPanel`).

#include "platform/core/TypeBuilder.h"

namespace sf {

class Mainmenumanager : public Behaviour {
  SF_COMPONENT(Mainmenumanager, Behaviour)
 public:
  static void describe(TypeBuilder<Mainmenumanager>& t);

  Ref<SceneObject> soundOnbtn;   // not used by code
  Ref<SceneObject> soundoffbtn;  // not used by code
  Ref<SceneObject> ExitPanel;

  void onStart() override;
  void onUpdate() override;

  void leveselection();
  void yes();
  void No();
  void soundon();
  void soundoff();
  void MoreGames();
  void Feedback();
};

}  // namespace sf
