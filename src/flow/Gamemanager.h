#pragma once
// The level's game manager: fixes the frame rate, pre-loads a rewarded video, pauses and
// resumes, leads back to the main menu, closes the mission dialogues through the buttons
// bound to it and, in "Traitorkillhim", decides the outcome from who is still there.

#include "platform/core/TypeBuilder.h"

namespace sf {

class Gamemanager : public Behaviour {
  SF_COMPONENT(Gamemanager, Behaviour)
 public:
  static void describe(TypeBuilder<Gamemanager>& t);

  TemplateRef Bullet;
  Ref<SceneObject> loseDilogue;
  Ref<SceneObject> youlosepanel;
  /// The five characters of the traitor level; `destroy2` is the traitor.
  Ref<SceneObject> destroy1, destroy2, destroy3, destroy4, destroy5;
  Ref<SceneObject> ui;
  Ref<SceneObject> Youwonpanel;
  Ref<SceneObject> robersDilogue;
  Ref<SceneObject> pausepanel;

  void onStart() override;
  void onUpdate() override;

  void Paused();
  void Resume();
  void MainMenu();
  void RbersOK();
  void Traitorok();
  void BecomeMafiaOK();
  void MafialeaderOK();

  /// Waits 5 s of scaled time, then spawns one copy of `Bullet` at the template's placement.
  Sequence Bulletinstaniate();
};

}  // namespace sf
