// The commands that open a window, in the program that links the window in.

#include "app/Commands.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "app/FrameAccumulator.h"
#include "app/GameSession.h"
#include "app/LiveReload.h"
#include "app/ScenarioRunner.h"
#include "app/SessionRecorder.h"
#include "app/Trace.h"
#include "app/WindowPlayer.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Runtime.h"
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

namespace {

/// A `play` session from its first frame to its end: the game session, the trace of its log,
/// the window and the recorder. The native program runs it in a loop paced to the clock;
/// the browser keeps it on the heap and runs it from the display's per-frame callback.
class PlaySession {
 public:
  /// Opens the build, the scene and the window; null with `status` set when one fails.
  static std::unique_ptr<PlaySession> open(const PlayOptions& options, std::ostream& out,
                                           std::ostream& err, int& status);
  ~PlaySession() {
    player_.reset();
    if (trace_) session_->runtime().log().unobserve(observer_);
  }

  Runtime& runtime() { return session_->runtime(); }
  PreferencesStore& prefs() { return session_->prefs(); }
  /// Takes the player's input and runs one game frame; false, running none, once the
  /// window was closed.
  bool frame() {
    if (reload_) reload_->beforeFrame();
    if (!player_->beforeFrame(true, recorder_.get())) return false;
    runtime().runFrame();
    if (recorder_) recorder_->frameRan();
    return true;
  }
  /// Whether the game asked to quit.
  bool quitting() { return runtime().service<Application>().quitRequested(); }
  WindowPlayer& player() { return *player_; }
  /// Writes the screenshot and the recording, if asked for, and closes the preferences
  /// store; the session's exit status.
  int finish() {
    int status = 0;
    std::string error;
    if (!player_->finish(error)) {
      err_ << "streetfall: " << error << "\n";
      status = 2;
    }
    if (recorder_ && !recorder_->write(options_.record, runtime(), error)) {
      err_ << "streetfall: " << error << "\n";
      status = 2;
    }
    if (!storeClosed(*session_, err_) && status == 0) status = 1;
    return status;
  }

 private:
  PlaySession(const PlayOptions& options, std::ostream& err) : options_(options), err_(err) {}

  PlayOptions options_;
  std::ostream& err_;
  std::unique_ptr<GameSession> session_;
  std::unique_ptr<Trace> trace_;
  int observer_ = 0;
  std::unique_ptr<LiveReload> reload_;
  std::unique_ptr<WindowPlayer> player_;
  std::unique_ptr<SessionRecorder> recorder_;
};

std::unique_ptr<PlaySession> PlaySession::open(const PlayOptions& options, std::ostream& out,
                                               std::ostream& err, int& status) {
  status = 2;
  SessionOptions session;
  session.buildFile = options.build.empty() ? bundledBuildFile() : options.build;
  session.prefsFile = options.prefs.empty() ? userStore(err) : options.prefs;
  // A recording replays to the same end only at a fixed frame time: the game's default
  // rate unless one is given.
  if (options.frameRate)
    session.frameRate = *options.frameRate;
  else if (!options.record.empty())
    session.frameRate = Runtime::kDefaultFrameRate;
  session.device = options.device;
  Diagnostics diags;
  std::unique_ptr<PlaySession> p(new PlaySession(options, err));
  p->session_ = GameSession::open(session, diags);
  if (!p->session_) {
    err << diags.format();
    return nullptr;
  }
  tellWhereProgressIsKept(p->session_->prefs(), err);
  Runtime& rt = p->runtime();
  const auto& names = p->session_->build().sceneNames();
  std::string scene =
      !options.scene.empty() ? options.scene : (names.empty() ? std::string() : names.front());
  Diagnostic where;
  where.file = "(command line)";
  where.field = "--scene";
  if (!sceneReady(*p->session_, scene, where, err)) return nullptr;

  // The game's log, as a trace, on `out`.
  p->trace_ = std::make_unique<Trace>(out, rt);
  auto traceLog = [trace = p->trace_.get()](const LogEntry& e) { traceLogEntry(*trace, e); };
  for (const LogEntry& e : rt.log().entries()) traceLog(e);
  p->observer_ = rt.log().observe(traceLog);

  std::string error;
  p->player_ = WindowPlayer::open(rt, options.window, error);
  if (!p->player_) {
    err << "streetfall: " << error << "\n";
    return nullptr;
  }
  if (options.reload) {
    p->reload_ = std::make_unique<LiveReload>(*p->session_, err);
    if (!p->reload_->watching())
      err << "streetfall: --reload: saves cannot be watched on this system\n";
    p->player_->setNotice(&p->reload_->notice());
  }
  // The store as it was before the scene began, which its replay starts from.
  if (!options.record.empty())
    p->recorder_ = std::make_unique<SessionRecorder>(scene, options.device, session.frameRate,
                                                     p->session_->prefs());
  if (!rt.startScene(scene)) return nullptr;
  status = 0;
  return p;
}

#ifdef __EMSCRIPTEN__
/// The browser's frame loop: the display calls it once per refresh; it runs the game frames
/// that the elapsed time (at the chosen speed) makes due, then shows the last one. After a
/// frame that wrote the preferences store, the page copies the store's folder to the
/// browser's persistent storage.
struct BrowserLoop {
  std::unique_ptr<PlaySession> session;
  FrameAccumulator frames;
  double last = 0.0;
  std::uint64_t storeWrites = 0;

  static void refresh(void* self) { static_cast<BrowserLoop*>(self)->run(); }

  void run() {
    const double now = emscripten_get_now() / 1000.0;
    frames.advance(now - last);
    last = now;
    bool more = true, ran = false;
    while (more && !session->quitting() && frames.take(session->runtime().frameDuration())) {
      more = session->frame();
      ran |= more;
    }
    if (ran) {
      more = session->player().show() && more;
      EM_ASM(
          {
            if (Module.frameShown) Module.frameShown($0);
          },
          static_cast<double>(session->player().framesShown()));
    }
    if (session->quitting()) more = false;
    syncStore();
    if (more) return;
    emscripten_cancel_main_loop();
    int status = session->finish();
    session.reset();
    syncStore();
    EM_ASM(
        {
          if (Module.gameEnded) Module.gameEnded($0);
        },
        status);
    delete this;
  }

  void syncStore() {
    if (!session) return;
    const std::uint64_t writes = session->prefs().writeCount();
    if (writes == storeWrites) return;
    storeWrites = writes;
    EM_ASM({
      if (Module.syncStore) Module.syncStore();
    });
  }
};
#endif

}  // namespace

int playCommand(const PlayOptions& options, std::ostream& out, std::ostream& err) {
  int status = 0;
  std::unique_ptr<PlaySession> session = PlaySession::open(options, out, err, status);
  if (!session) return status;
#ifdef __EMSCRIPTEN__
  // The browser owns the loop: the session lives on, on the heap, after this returns.
  auto* loop = new BrowserLoop{std::move(session), FrameAccumulator(options.window.speed),
                               emscripten_get_now() / 1000.0, 0};
  loop->storeWrites = loop->session->prefs().writeCount();
  emscripten_set_main_loop_arg(&BrowserLoop::refresh, loop, 0, false);
  return 0;
#else
  while (session->frame())
    if (!session->player().afterFrame() || session->quitting()) break;
  return session->finish();
#endif
}

}  // namespace sf
