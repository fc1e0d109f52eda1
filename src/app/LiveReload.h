#pragma once
// Live reload for `streetfall play --reload`: watches the running scene's file and the asset
// files of its own, and when one is saved checks the scene again. A scene without errors is
// loaded in place of the running one, its main camera put where the old one stood, so the view
// stays; the preferences store is the session's and stays as it is. A scene with errors is
// not loaded: the running one goes on, and the errors are written on the error stream and
// shown on screen until a save fixes them. When the game moves to another scene, that scene's
// files are watched instead.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/FileWatcher.h"
#include "platform/core/Math.h"

namespace sf {

class GameSession;
class Scene;

class LiveReload {
 public:
  LiveReload(GameSession& session, std::ostream& err);

  /// Between frames, before the next: follows the running scene, looks for saves and
  /// answers them.
  void beforeFrame();
  /// What the window shows over the game: the errors of the last save, or nothing.
  const std::vector<std::string>& notice() const { return notice_; }
  /// Whether saves can be seen on this system.
  bool watching() const { return watcher_.ok(); }

 private:
  void follow();
  void answerSave();

  GameSession& session_;
  std::ostream& err_;
  FileWatcher watcher_;
  std::string watched_;              ///< the scene whose files are watched
  const Scene* seen_ = nullptr;      ///< the running scene when last looked at
  std::vector<std::string> notice_;  ///< the errors on screen
  /// The view to give the reloaded scene's main camera once it runs.
  std::optional<std::pair<Vec3, Quat>> view_;
};

}  // namespace sf
