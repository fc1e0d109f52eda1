#pragma once
// Puts a DrawList on screen with OpenGL 3.3 core: the lit primitives drawn instanced (one
// call per shape), the ground grid, the overlay's lines, then the user interface on top
// (rectangles and text from a baked font atlas) in one batch. Needs a current GL context;
// everything is made in `init` and kept, so a steady frame allocates nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/DrawList.h"

namespace sf {

class FontAtlas;

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Compiles the shaders and uploads the meshes and the font; false with `error` on failure.
  bool init(const FontAtlas& font, std::string& error);
  /// Draws the list into the current framebuffer of `list.width` x `list.height` pixels.
  void draw(const DrawList& list);
  /// The pixels of the framebuffer as RGB rows from the top, `width` x `height`.
  void readPixels(int width, int height, std::vector<std::uint8_t>& rgb) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Writes RGB rows from the top as a PNG file; false, with the reason in `error` when given,
/// when it cannot be written (a file that is not a regular one is refused).
bool writePng(const std::string& file, int width, int height, const std::vector<std::uint8_t>& rgb,
              std::string* error = nullptr);

}  // namespace sf
