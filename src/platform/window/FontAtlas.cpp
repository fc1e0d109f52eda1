/*
 * Bakes one range of characters from a font file into a square bitmap and lays out UTF-8 text with
 * the resulting metrics. load() must succeed before the measurements mean anything; measure() and
 * lineEnd() decode with nextCodepoint(), look up advances with glyph() and scale them from the
 * baked height.
 */
#include "platform/window/FontAtlas.h"

#include <stb_truetype.h>

#include <fstream>
#include <iterator>

namespace sf {

std::filesystem::path FontAtlas::defaultFont() {
  return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

bool FontAtlas::load(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read the font " + file.string();
    return false;
  }
  std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  if (ttf.empty() ||
      !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
    error = "not a font: " + file.string();
    return false;
  }
  pixels_.assign(static_cast<size_t>(kSize) * kSize, 0);
  std::array<stbtt_bakedchar, kLast - kFirst + 1> baked{};
  int rows = stbtt_BakeFontBitmap(ttf.data(), 0, kBakedHeight, pixels_.data(), kSize, kSize, kFirst,
                                  static_cast<int>(baked.size()), baked.data());
  // stb_truetype returns zero or less when not all characters fit. By now pixels_ is already
  // overwritten, while the glyph metrics are still the old ones.
  if (rows <= 0) {
    error = "the font does not fit its atlas: " + file.string();
    return false;
  }
  float inv = 1.0f / static_cast<float>(kSize);
  for (size_t i = 0; i < baked.size(); ++i) {
    const stbtt_bakedchar& b = baked[i];
    Glyph& g = glyphs_[i];
    // Offsets are in baked pixels from the pen position on the baseline, with y running down.
    g.min = Vec2{b.xoff, b.yoff};
    g.max =
        Vec2{b.xoff + static_cast<float>(b.x1 - b.x0), b.yoff + static_cast<float>(b.y1 - b.y0)};
    g.uvMin = Vec2{static_cast<float>(b.x0) * inv, static_cast<float>(b.y0) * inv};
    g.uvMax = Vec2{static_cast<float>(b.x1) * inv, static_cast<float>(b.y1) * inv};
    g.advance = b.xadvance;
  }
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  float scale = stbtt_ScaleForPixelHeight(&info, kBakedHeight);
  ascent_ = static_cast<float>(ascent) * scale;
  descent_ = static_cast<float>(descent) * scale;
  return true;
}

const FontAtlas::Glyph& FontAtlas::glyph(unsigned cp) const {
  // The fallback also keeps the table index in range.
  if (cp < kFirst || cp > kLast) cp = '?';
  return glyphs_[cp - kFirst];
}

// Needs i below text.size(). It advances i by at least one byte even on bad input, so callers'
// loops end.
unsigned FontAtlas::nextCodepoint(std::string_view text, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char c = byte(i++);
  if (c < 0x80) return c;
  int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0) return '?';
  // Keeps the lead byte's payload bits: E2 82 AC has two extra bytes, so the mask is 0x0F and the
  // result 0x20AC.
  unsigned cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // A wrong byte is not consumed; the next call starts on it.
    if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return '?';
    cp = (cp << 6) | (byte(i++) & 0x3F);
  }
  return cp;
}

float FontAtlas::measure(std::string_view text, float height) const {
  float width = 0.0f;
  for (size_t i = 0; i < text.size();) width += glyph(nextCodepoint(text, i)).advance;
  return width * height / kBakedHeight;
}

// Returns the index of the newline or space that ends the line, which the caller must step over
// before the next line. With advances of 10 and maxWidth 35, "aa bb" ends at 2.
size_t FontAtlas::lineEnd(std::string_view text, size_t start, float height, float maxWidth) const {
  const float scale = height / kBakedHeight;
  float width = 0.0f;
  size_t lastBreak = std::string_view::npos;  // a space where the line may end
  for (size_t i = start; i < text.size();) {
    size_t at = i;
    unsigned cp = nextCodepoint(text, i);
    if (cp == '\n') return at;
    if (cp == ' ') lastBreak = at;
    width += glyph(cp).advance * scale;
    // A word with no space before it runs past maxWidth rather than being split.
    if (width > maxWidth && cp != ' ' && lastBreak != std::string_view::npos) return lastBreak;
  }
  return text.size();
}

}  // namespace sf
