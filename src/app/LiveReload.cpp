#include "app/LiveReload.h"

#include <sstream>

#include "app/GameSession.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/io/GameBuild.h"
#include "platform/services/Camera.h"

namespace sf {

LiveReload::LiveReload(GameSession& session, std::ostream& err) : session_(session), err_(err) {}

void LiveReload::beforeFrame() {
  follow();
  if (watcher_.changed()) answerSave();
}

void LiveReload::follow() {
  Runtime& rt = session_.runtime();
  Scene* scene = rt.scene();
  if (scene == seen_) return;
  seen_ = scene;
  if (!scene) return;
  // The reloaded scene runs: its camera takes the view the old one had.
  if (view_ && rt.sceneName() == watched_) {
    if (Camera* camera = Camera::main(*scene)) {
      camera->sceneObject().setPosition(view_->first);
      camera->sceneObject().setRotation(view_->second);
    }
  }
  view_.reset();
  if (rt.sceneName() == watched_) return;
  // Another scene runs: its files are the ones to watch now, and the old errors are moot.
  watched_ = rt.sceneName();
  notice_.clear();
  Diagnostics ignored;
  session_.build().checkScene(watched_, ignored);  // reads it, so its asset files are known
  watcher_.watch(session_.build().sceneFiles(watched_));
}

void LiveReload::answerSave() {
  Runtime& rt = session_.runtime();
  session_.build().forgetScene(watched_);
  Diagnostics diags;
  const bool ok = session_.build().checkScene(watched_, diags);
  // A save may name other asset files: watch what the scene reads now.
  watcher_.watch(session_.build().sceneFiles(watched_));
  if (!ok) {
    const std::string text = diags.format();
    err_ << "streetfall: scene '" << watched_ << "' not reloaded:\n" << text;
    notice_ = {"Scene '" + watched_ + "' not reloaded: " + std::to_string(diags.count()) +
               (diags.count() == 1 ? " error" : " errors")};
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) notice_.push_back(line);
    return;
  }
  notice_.clear();
  if (Scene* scene = rt.scene())
    if (Camera* camera = Camera::main(*scene))
      view_ = {camera->sceneObject().position(), camera->sceneObject().rotation()};
  err_ << "streetfall: scene '" << watched_ << "' reloaded\n";
  rt.loadScene(watched_);
}

}  // namespace sf
