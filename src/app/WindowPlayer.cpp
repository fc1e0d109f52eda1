/*
 * Drives one window around a runtime's frames. `beforeFrame` polls events into `input_` and hands
 * on the actions; the caller then runs the game frame, and `show` builds `list_` from the scene,
 * draws and presents it. `afterFrame` adds the wait that `pace` computes from `next_`. `closed_`
 * and `shown_` carry the reasons to stop from one call to the next.
 */
#include "app/WindowPlayer.h"

#include <thread>

#include "app/SessionRecorder.h"
#include "platform/audio/AudioClipAsset.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/kit/FollowCamera.h"

namespace sf {

std::unique_ptr<WindowPlayer> WindowPlayer::open(Runtime& runtime, const WindowOptions& options,
                                                 std::string& error) {
  std::unique_ptr<WindowPlayer> p(new WindowPlayer(runtime, options));
  WindowSettings settings;
  settings.width = options.width;
  settings.height = options.height;
  settings.mute = options.mute;
  p->window_ = GameWindow::open(settings, error);
  if (!p->window_) return nullptr;
  p->builder_.options.topView = options.topView;
  p->builder_.options.followPlayer = options.follow;
  p->builder_.options.debug = options.debug;
  // Without a synth no output is set. The callback keeps a bare pointer to the window's synth, so
  // it must not outlive the window.
  if (ToneSynth* synth = p->window_->synth())
    runtime.service<AudioService>().setOutput(
        [synth](const AudioSource&, const AudioClipAsset& clip) {
          synth->play(clip.name(), clip.length());
        });
  p->next_ = std::chrono::steady_clock::now();
  return p;
}

// This body runs before `window_` is destroyed, so the audio service drops the callback while its
// synth pointer still holds. It also runs when `open` fails, clearing whatever output was set.
WindowPlayer::~WindowPlayer() { runtime_.service<AudioService>().setOutput({}); }

bool WindowPlayer::beforeFrame(bool play, SessionRecorder* recorder) {
  window_->pollEvents(input_, list_);
  // Only an odd number of presses since the last poll changes the view: two cancel out, three act
  // as one.
  if (input_.debugToggles % 2) builder_.options.debug = !builder_.options.debug;
  if (input_.mapToggles % 2) builder_.options.topView = !builder_.options.topView;
  input_.debugToggles = input_.mapToggles = 0;
  std::vector<InputAction>& actions = input_.takeActions();
  if (play) {
    for (const InputAction& a : actions) a.applyTo(runtime_);
    if (recorder) recorder->inputs(actions);
  }
  if (input_.quitRequested) closed_ = true;
  return !closed_;
}

void WindowPlayer::render() {
  // With no scene the list is not rebuilt, and `list_` is drawn as it stands.
  if (Scene* scene = runtime_.scene()) {
    builder_.build(*scene, window_->width(), window_->height(), list_);
    // The pointer turns the view only where the player's camera is on screen.
    list_.look = !builder_.options.topView && FollowCamera::inUse(*scene) != nullptr;
    drawNotice();
  }
  window_->draw(list_);
}

void WindowPlayer::drawNotice() {
  if (!notice_ || notice_->empty()) return;
  constexpr float kLine = 22.0f, kMargin = 12.0f;
  const float width = static_cast<float>(list_.width);
  UiItem strip;
  // Two lines give a strip 2 * 12 + 2 * 22 = 68 high.
  strip.rect = {0.0f, 0.0f, width, kMargin * 2 + kLine * static_cast<float>(notice_->size())};
  strip.color = Vec4{0.08f, 0.0f, 0.0f, 0.85f};
  list_.ui.push_back(strip);
  for (std::size_t i = 0; i < notice_->size(); ++i) {
    UiItem line;
    line.kind = UiKind::Text;
    line.rect = {kMargin, kMargin + kLine * static_cast<float>(i), width - 2 * kMargin, kLine};
    // The first line gets a stronger red, as a heading for the rest.
    line.color = i == 0 ? Vec4{1.0f, 0.55f, 0.45f, 1.0f} : Vec4{1.0f, 0.92f, 0.88f, 1.0f};
    line.text = (*notice_)[i];
    line.textSize = 17.0f;
    line.align = TextAlignment::Left;
    list_.ui.push_back(line);
  }
}

bool WindowPlayer::afterFrame() {
  bool more = show();
  pace();
  return more;
}

bool WindowPlayer::show() {
  if (ToneSynth* synth = window_->synth())
    synth->setPaused(runtime_.service<AudioService>().listenerPaused());
  render();
  ++shown_;
  // Counted after the increment: with `frames` at 3, the third call still presents its frame and
  // then returns false.
  bool last = options_.frames > 0 && shown_ >= options_.frames;
  window_->present();
  return !last && !closed_;
}

void WindowPlayer::pace() {
  // Pace to the clock: the frame's own duration, at the chosen speed. Far behind (a slow
  // machine, a pause in a debugger), start counting again rather than rushing to catch up.
  auto now = std::chrono::steady_clock::now();
  // A frame of 1/60 s at speed 2 is given about 8.3 ms.
  double seconds = runtime_.unscaledDeltaTime() / (options_.speed > 0.0 ? options_.speed : 1.0);
  // Stepping from the previous deadline, not from `now`, lets later frames make up for a late
  // wake-up. A lag of up to 250 ms is kept and worked off by frames that do not sleep.
  next_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(seconds));
  if (next_ > now)
    std::this_thread::sleep_until(next_);
  else if (now - next_ > std::chrono::milliseconds(250))
    next_ = now;
}

// Neither presents the frame nor adds to `shown_`, so a snapshot does not use up the frame limit.
void WindowPlayer::snapshot(std::vector<std::uint8_t>& rgb) {
  render();
  window_->readPixels(rgb);
}

bool WindowPlayer::finish(std::string& error) {
  if (options_.screenshot.empty()) return true;
  // The back buffer holds the last frame drawn unless it was shown since: draw it again.
  render();
  std::string why;
  if (!window_->capture(options_.screenshot, &why)) {
    error = "the screenshot: " + why;
    return false;
  }
  return true;
}

}  // namespace sf
