#pragma once
// The window to play in: an SDL2 window with an OpenGL 3.3 core context (functions through
// libepoxy), its renderer and font, the game controllers, and the tone synthesiser unless
// muted. With no display, SDL_VIDEODRIVER=offscreen gives a context on Mesa's software
// renderer and SDL_AUDIODRIVER=dummy an audio device, so the same code runs in tests.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/window/EventInput.h"
#include "platform/window/FontAtlas.h"
#include "platform/window/Renderer.h"
#include "platform/window/ToneSynth.h"

struct SDL_Window;

namespace sf {

struct WindowSettings {
  int width = 1280;
  int height = 720;
  std::string title = "Streetfall";
  bool mute = false;
};

class GameWindow {
 public:
  /// Opens the window; null with `error` when there is no display or no OpenGL 3.3.
  static std::unique_ptr<GameWindow> open(const WindowSettings& settings, std::string& error);
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  /// Hands every waiting event to `input`; `shown` is what is on screen (for the pointer).
  void pollEvents(EventInput& input, const DrawList& shown);
  /// The drawable size in pixels.
  int width() const;
  int height() const;
  /// Draws the list into the back buffer (not shown until `present`).
  void draw(const DrawList& list) { renderer_->draw(list); }
  /// Waits until the GPU has finished drawing (for measuring).
  void finish();
  void present();
  /// Writes the back buffer as PNG (draw, then capture, then present); false, with the
  /// reason in `error` when given, when it cannot.
  bool capture(const std::string& file, std::string* error = nullptr);
  /// The back buffer's pixels as RGB rows from the top.
  void readPixels(std::vector<std::uint8_t>& rgb) { renderer_->readPixels(width(), height(), rgb); }
  /// The synthesiser, or null when muted or without an audio device.
  ToneSynth* synth() { return synth_.get(); }
  /// The GL_RENDERER text, for messages.
  std::string rendererName() const;

 private:
  GameWindow() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  FontAtlas font_;
  // Made after, and gone before, the context and the audio subsystem they use.
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<ToneSynth> synth_;
  bool audioInit_ = false;
  bool captured_ = false;  // the mouse is in relative mode for looking
  std::vector<std::uint8_t> pixels_;
};

}  // namespace sf
