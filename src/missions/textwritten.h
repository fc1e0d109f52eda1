#pragma once
// Types out the text of the text element on its own object, a letter at a time with a sound
// for each, when the object is first shown: the authored text becomes `message`, the element
// is cleared and `TypeText` rebuilds it.
//
// A letter is one 16-bit text unit, so a character outside the basic plane counts as two
// letters (two sounds, two pauses). The element holds UTF-8 and never shows part of a
// character: such a character appears whole with its first unit, and its second unit only
// sounds and waits. Bytes that are not valid UTF-8 count one letter each.
//
// Each letter after the first follows one frame plus `letterPause` seconds of scaled time
// after the one before; the first is typed during the start itself. Hiding the object ends
// the typing for good: the element keeps what was typed, and showing it again neither
// resumes nor restarts.

#include <string>

#include "platform/core/TypeBuilder.h"

namespace sf {

class AudioSource;
class Text;

class textwritten : public Behaviour {
  SF_COMPONENT(textwritten, Behaviour)
 public:
  static void describe(TypeBuilder<textwritten>& t);

  // Authored.
  Ref<AudioSource> aud;  // the letter sound, played from its beginning for every letter
  /// Seconds of scaled time after each letter (besides the frame every letter takes).
  float letterPause = 0.2f;

  // Set by the code.
  std::string message;  // the authored text, read at the start
  Ref<Text> textComp;   // the text element on this object

  void onStart() override;

  Sequence TypeText();
};

}  // namespace sf
