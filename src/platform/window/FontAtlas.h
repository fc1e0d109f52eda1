#pragma once
// A font baked once into a single-channel texture image with stb_truetype: the printable
// characters of Latin-1 at one pixel height, scaled when drawn. Plain data, no GL.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace sf {

class FontAtlas {
 public:
  static constexpr int kFirst = 32, kLast = 255;
  static constexpr int kSize = 1024;            // texture width and height, pixels
  static constexpr float kBakedHeight = 48.0f;  // pixels

  /// One character's quad: screen offsets from the pen (pixels at the baked height), its
  /// texture corners (0..1) and how far the pen moves.
  struct Glyph {
    Vec2 min{0.0f}, max{0.0f};
    Vec2 uvMin{0.0f}, uvMax{0.0f};
    float advance = 0.0f;
  };

  /// Bakes the font file; false (and `error`) when it cannot be read or baked.
  bool load(const std::filesystem::path& file, std::string& error);
  /// The DejaVu Sans of the Debian fonts package.
  static std::filesystem::path defaultFont();

  const std::vector<unsigned char>& pixels() const { return pixels_; }
  /// The glyph of a code point (a question mark for ones not baked).
  const Glyph& glyph(unsigned codepoint) const;
  /// Width in pixels of `text` (UTF-8) at `height` pixels.
  float measure(std::string_view text, float height) const;
  /// Where the line of `text` (UTF-8) that begins at `start` ends (exclusive) when it may be
  /// `maxWidth` pixels wide at `height`: at the last space that fits, or at the end of the text,
  /// or after one word that is wider on its own. The next line begins after the spaces there.
  size_t lineEnd(std::string_view text, size_t start, float height, float maxWidth) const;
  /// Ascent above and descent below the baseline (negative), pixels at the baked height.
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }

  /// Decodes the next code point of UTF-8 text at `i`, moving `i` past it; malformed bytes
  /// read as a question mark.
  static unsigned nextCodepoint(std::string_view text, size_t& i);

 private:
  std::vector<unsigned char> pixels_;
  std::array<Glyph, kLast - kFirst + 1> glyphs_{};
  float ascent_ = 0.0f, descent_ = 0.0f;
};

}  // namespace sf
