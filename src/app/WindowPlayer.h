#pragma once
// Shows a game session in a window, frame by frame: before a frame it takes the window's
// events (handing the player's input to the runtime, when it plays, and to a recorder);
// after the frame it builds the draw list, draws it, makes the frame's sounds heard and
// paces frames to the clock. The game always steps at its own frame time, so a slow machine
// slows the game rather than changing it; `speed` runs the clock faster or slower.
//
// F1 toggles the debug overlay, F2 the map view; closing the window ends the session.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/WindowOptions.h"
#include "platform/render/DrawList.h"
#include "platform/render/DrawListBuilder.h"
#include "platform/window/EventInput.h"
#include "platform/window/GameWindow.h"

namespace sf {

class Runtime;
class SessionRecorder;

class WindowPlayer {
 public:
  /// Opens the window for `runtime`; null with `error` when it cannot.
  static std::unique_ptr<WindowPlayer> open(Runtime& runtime, const WindowOptions& options,
                                            std::string& error);
  ~WindowPlayer();

  /// Before a frame: takes the window's events; with `play` the player's input goes to the
  /// runtime (and to `recorder`). False once the session should end.
  bool beforeFrame(bool play, SessionRecorder* recorder = nullptr);
  /// After a frame: draws it, shows it and waits for its time. False once the frame count
  /// is reached or the window was closed.
  bool afterFrame();
  /// The first half of `afterFrame`, where the display paces frames (the browser): draws
  /// the frame and shows it. False once the frame count is reached or the window was closed.
  bool show();
  /// Writes the screenshot, if one was asked for; false with `error` when it cannot.
  bool finish(std::string& error);

  /// Lines shown over the game, on a dark strip across the top (errors of a live reload);
  /// `lines` must outlive the player or be replaced. Null or empty: nothing shown.
  void setNotice(const std::vector<std::string>* lines) { notice_ = lines; }

  /// Draws the current frame again and reads its pixels (RGB rows from the top).
  void snapshot(std::vector<std::uint8_t>& rgb);

  long framesShown() const { return shown_; }
  const DrawList& drawList() const { return list_; }
  GameWindow& window() { return *window_; }

 private:
  WindowPlayer(Runtime& runtime, const WindowOptions& options)
      : runtime_(runtime), options_(options) {}
  void render();
  /// Puts the notice's lines on top of the draw list.
  void drawNotice();
  /// Waits until the next frame's time.
  void pace();

  Runtime& runtime_;
  WindowOptions options_;
  std::unique_ptr<GameWindow> window_;
  DrawListBuilder builder_;
  DrawList list_;
  EventInput input_;
  const std::vector<std::string>* notice_ = nullptr;
  long shown_ = 0;
  bool closed_ = false;
  std::chrono::steady_clock::time_point next_;
};

}  // namespace sf
