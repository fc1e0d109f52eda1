#include "missions/textwritten.h"

#include <cstddef>
#include <string_view>

#include "platform/audio/AudioSource.h"
#include "platform/ui/Text.h"

namespace sf {

namespace {

/// One character of a UTF-8 text: its bytes and how many 16-bit text units it makes.
struct Utf8Char {
  std::size_t bytes = 1;
  int units = 1;
};

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

/// The character that starts at `at` in `text`. A byte that does not begin a well-formed
/// sequence (a stray continuation byte, a truncated, overlong or surrogate sequence, a code
/// point beyond U+10FFFF) is a character of its own, one byte and one unit.
Utf8Char characterAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t min = 0;
  char32_t code = 0;
  if (lead < 0x80) return {1, 1};
  if ((lead & 0xE0) == 0xC0) {
    length = 2, min = 0x80, code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, min = 0x800, code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, min = 0x10000, code = lead & 0x07;
  } else {
    return {1, 1};
  }
  if (at + length > text.size()) return {1, 1};
  for (std::size_t i = 1; i < length; ++i) {
    if (!continuation(byte(i))) return {1, 1};
    code = (code << 6) | (byte(i) & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {1, 1};
  return {length, code >= 0x10000 ? 2 : 1};
}

}  // namespace

SF_DEFINE_COMPONENT(textwritten)

void textwritten::describe(TypeBuilder<textwritten>& t) {
  t.summary("Types out its text element's text letter by letter, with a sound per letter.");
  t.field("aud", &textwritten::aud);
  t.field("letterPause", &textwritten::letterPause);
  t.state("message", &textwritten::message);
  t.state("textComp", &textwritten::textComp);
  t.sequence("TypeText", &textwritten::TypeText);
}

void textwritten::onStart() {
  textComp = getComponent<Text>();
  message = textComp->text;
  textComp->text.clear();
  textComp->text.reserve(message.size());
  startSequence(&textwritten::TypeText);
}

Sequence textwritten::TypeText() {
  for (std::size_t at = 0; at < message.size();) {
    const Utf8Char character = characterAt(message, at);
    textComp->text.append(message, at, character.bytes);
    at += character.bytes;
    // The second unit of a pair only sounds and waits: its character is already shown whole.
    for (int unit = 0; unit < character.units; ++unit) {
      aud->play();
      co_await nextFrame();
      // A zero pause adds no wait of its own: one letter per frame.
      if (letterPause > 0.0f) co_await waitSeconds(letterPause);
    }
  }
}

}  // namespace sf
