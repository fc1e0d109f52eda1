#pragma once
// One asset file read into plain data: its clips, audio clips and animator controllers.
//
//   clips:     name: {length: SECONDS, loop: BOOL, events: [{time, call, arg}]}
//   audio:     name: {length: SECONDS}
//   animators: name: {parameters: {NAME: bool|int|float|trigger}, layers: [...]}
//
// A layer is `{name, weight, default, states: [{name, tag, clip, then}], transitions:
// [{from, to, when}]}`. A transition's `when` is one of:
//   - a trigger parameter's name: `when: Reload`;
//   - a mapping of conditions, all of which must hold. `NAME: VALUE` compares for equality;
//     `NAME: {OP: VALUE}` uses an operator, OP being `equals`, `notEquals`, `greater` or
//     `less` (several operators under one name make several conditions). A trigger
//     parameter written `NAME: true` in the mapping is the transition's trigger (one at most).
//   Values are true/false, whole numbers or decimal numbers and must fit the parameter.
// A state's `clip` names a clip of any asset file the build or the scene names; the names
// are resolved when the file joins an AssetSet, so states here only record them.
//
// Reading checks every clip (validateClip) and controller (validateController) and reports
// their problems at the line of the clip, parameter, layer, state or transition concerned.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/anim/Clip.h"

namespace sf {

class Diagnostics;
class YamlNode;

/// A position in a file, 1-based.
struct FilePosition {
  int line = 0;
  int column = 0;
};

class AssetFile {
 public:
  struct ClipEntry {
    std::shared_ptr<const Clip> clip;
    FilePosition at;
  };
  struct AudioEntry {
    std::string name;
    double length = 0.0;  ///< seconds
    FilePosition at;
  };
  /// A state's clip, by name, still to be resolved.
  struct StateClip {
    std::size_t layer = 0;
    std::size_t state = 0;
    std::string clip;
    FilePosition at;
  };
  struct AnimatorEntry {
    /// Complete except for the states' clips.
    std::shared_ptr<const AnimatorController> controller;
    std::vector<StateClip> stateClips;
    FilePosition at;
  };

  /// Reads the document `root` of the file named `file` in diagnostics. Returns null when
  /// any error was reported (all of them are).
  static std::shared_ptr<const AssetFile> read(const YamlNode& root, const std::string& file,
                                               Diagnostics& diags);

  const std::string& file() const { return file_; }
  const std::vector<ClipEntry>& clips() const { return clips_; }
  const std::vector<AudioEntry>& audio() const { return audio_; }
  const std::vector<AnimatorEntry>& animators() const { return animators_; }

 private:
  std::string file_;
  std::vector<ClipEntry> clips_;
  std::vector<AudioEntry> audio_;
  std::vector<AnimatorEntry> animators_;
};

}  // namespace sf
