#include "platform/window/GameWindow.h"

#include <SDL.h>

#include <cstdint>

#include "platform/window/Gl.h"

namespace sf {

std::unique_ptr<GameWindow> GameWindow::open(const WindowSettings& settings, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  // The GL library is loaded once and kept (see the destructor), not with each window.
  static const bool glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
  if (!glLoaded) {
    error = std::string("no OpenGL library: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<GameWindow> w(new GameWindow());
#ifdef __EMSCRIPTEN__
  // WebGL 2.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
#ifdef __EMSCRIPTEN__
  // The page sizes the canvas to the browser's window; the drawing buffer follows it at
  // the device's pixel ratio.
  flags |= SDL_WINDOW_ALLOW_HIGHDPI;
#endif
  w->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, settings.width, settings.height, flags);
  if (!w->window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
#ifndef __EMSCRIPTEN__
  SDL_GL_SetSwapInterval(0);  // the program paces frames to the clock itself
#endif
  if (!w->font_.load(FontAtlas::defaultFont(), error)) return nullptr;
  w->renderer_ = std::make_unique<Renderer>();
  if (!w->renderer_->init(w->font_, error)) return nullptr;
  if (!settings.mute && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    w->audioInit_ = true;
    std::string audioError;  // no sound is no reason not to play
    w->synth_ = std::make_unique<ToneSynth>();
    if (!w->synth_->open(audioError)) w->synth_.reset();
  }
  return w;
}

GameWindow::~GameWindow() {
  synth_.reset();
  renderer_.reset();
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (audioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  // Video stays initialised for the rest of the process: quitting it unloads the GL driver,
  // whose own allocations then look lost to a leak checker, and a later window (the tests
  // open several) would load it all again.
}

void GameWindow::pollEvents(EventInput& input, const DrawList& shown) {
  // The mouse is reported in window units, what is drawn in pixels: on a screen of more
  // than one pixel per unit (a phone's browser) the mouse's place is scaled to pixels.
  int units = 0, unitsHigh = 0;
  SDL_GetWindowSize(window_, &units, &unitsHigh);
  const int pixels = width(), pixelsHigh = height();
  const bool scaled = units > 0 && unitsHigh > 0 && (units != pixels || unitsHigh != pixelsHigh);
  auto scale = [&](Sint32& x, Sint32& y) {
    x = static_cast<Sint32>(static_cast<std::int64_t>(x) * pixels / units);
    y = static_cast<Sint32>(static_cast<std::int64_t>(y) * pixelsHigh / unitsHigh);
  };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (scaled && (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP)) {
      scale(e.button.x, e.button.y);
    } else if (scaled && e.type == SDL_MOUSEMOTION) {
      scale(e.motion.x, e.motion.y);
      scale(e.motion.xrel, e.motion.yrel);
    }
    input.handle(e, shown);
  }
  // A pointer captured for looking is hidden and reports its motion however far it goes.
  if (input.pointerCaptured() != captured_) {
    captured_ = input.pointerCaptured();
    SDL_SetRelativeMouseMode(captured_ ? SDL_TRUE : SDL_FALSE);
  }
}

int GameWindow::width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int GameWindow::height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

void GameWindow::finish() { glFinish(); }

void GameWindow::present() { SDL_GL_SwapWindow(window_); }

bool GameWindow::capture(const std::string& file, std::string* error) {
  int w = width(), h = height();
  renderer_->readPixels(w, h, pixels_);
  return writePng(file, w, h, pixels_, error);
}

std::string GameWindow::rendererName() const {
  const auto* name = glGetString(GL_RENDERER);
  return name ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace sf
