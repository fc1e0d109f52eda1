// The commands that open a window, in the program that links the window in.

#include "app/Commands.h"
#include "app/GameSession.h"
#include "app/ScenarioRunner.h"
#include "app/SessionRecorder.h"
#include "app/Trace.h"
#include "app/WindowPlayer.h"
#include "platform/core/Runtime.h"
#include "platform/io/Diagnostics.h"
#include "platform/io/GameBuild.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/services/Application.h"

namespace sf {

namespace {

/// A run shown in a window; the window's input never reaches the game.
class WatchedRun final : public RunView {
 public:
  explicit WatchedRun(std::unique_ptr<WindowPlayer> player) : player_(std::move(player)) {}
  bool frame() override {
    bool open = player_->beforeFrame(false);
    return player_->afterFrame() && open;
  }
  bool finish(std::string& error) override { return player_->finish(error); }

 private:
  std::unique_ptr<WindowPlayer> player_;
};

}  // namespace

int watchCommand(const RunOptions& options, std::ostream& out, std::ostream& err) {
  return runCommand(options, out, err,
                    [&options](Runtime& runtime, std::string& error) -> std::unique_ptr<RunView> {
                      std::unique_ptr<WindowPlayer> player =
                          WindowPlayer::open(runtime, options.window, error);
                      if (!player) return nullptr;
                      return std::make_unique<WatchedRun>(std::move(player));
                    });
}

int playCommand(const PlayOptions& options, std::ostream& out, std::ostream& err) {
  SessionOptions session;
  session.buildFile = options.build.empty() ? bundledBuildFile() : options.build;
  session.prefsFile = options.prefs.empty() ? PreferencesStore::defaultPath() : options.prefs;
  // A recording replays to the same end only at a fixed frame time: the game's default
  // rate unless one is given.
  if (options.frameRate)
    session.frameRate = *options.frameRate;
  else if (!options.record.empty())
    session.frameRate = Runtime::kDefaultFrameRate;
  session.device = options.device;
  Diagnostics diags;
  std::unique_ptr<GameSession> s = GameSession::open(session, diags);
  if (!s) {
    err << diags.format();
    return 2;
  }
  Runtime& rt = s->runtime();
  const auto& names = s->build().sceneNames();
  std::string scene =
      !options.scene.empty() ? options.scene : (names.empty() ? std::string() : names.front());
  Diagnostic where;
  where.file = "(command line)";
  where.field = "--scene";
  if (!sceneReady(*s, scene, where, err)) return 2;

  // The game's log, as a trace, on `out`.
  Trace trace(out, rt);
  auto traceLog = [&trace](const LogEntry& e) { traceLogEntry(trace, e); };
  for (const LogEntry& e : rt.log().entries()) traceLog(e);
  int observer = rt.log().observe(traceLog);

  std::string error;
  std::unique_ptr<WindowPlayer> player = WindowPlayer::open(rt, options.window, error);
  if (!player) {
    rt.log().unobserve(observer);
    err << "streetfall: " << error << "\n";
    return 2;
  }
  int status = 0;
  // The store as it was before the scene began, which its replay starts from.
  std::unique_ptr<SessionRecorder> recorder;
  if (!options.record.empty())
    recorder =
        std::make_unique<SessionRecorder>(scene, options.device, session.frameRate, s->prefs());
  if (!rt.startScene(scene)) {
    status = 2;
  } else {
    while (player->beforeFrame(true, recorder.get())) {
      rt.runFrame();
      if (recorder) recorder->frameRan();
      if (!player->afterFrame() || rt.service<Application>().quitRequested()) break;
    }
    if (!player->finish(error)) {
      err << "streetfall: " << error << "\n";
      status = 2;
    }
    if (recorder && !recorder->write(options.record, rt, error)) {
      err << "streetfall: " << error << "\n";
      status = 2;
    }
  }
  player.reset();
  if (!storeClosed(*s, err) && status == 0) status = 1;
  rt.log().unobserve(observer);
  return status;
}

}  // namespace sf
