#pragma once
// What a window shows and how: the options of `streetfall play` and `run --watch`.

#include <string>

namespace sf {

struct WindowOptions {
  long frames = 0;         ///< stop after this many frames (0: until the window closes)
  std::string screenshot;  ///< write the last frame here as PNG
  bool topView = false;    ///< the map view instead of the camera's
  bool follow = false;     ///< a chase view from behind the player instead of the camera's
  bool debug = false;      ///< start with the debug overlay on
  double speed = 1.0;      ///< how fast the clock runs against real time
  bool mute = false;
  int width = 1280, height = 720;
};

}  // namespace sf
