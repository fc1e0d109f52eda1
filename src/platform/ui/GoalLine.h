#pragma once
// The level's goal on the HUD: a short line that says what to do, kept readable over the
// scene on a dark strip. `text` may hold "{count}", replaced by the number of active objects
// carrying any of `countTags` (the targets left), so the line follows a goal that counts
// down; once `then` is shown (the bag picked up, the destination open), `thenText` takes the
// line's place. When the line first shows (play begins) it states the goal large in the
// middle of the screen for `announceSeconds`.
//
// It only counts and shows: nothing in the game reads it, and the window draws it (see
// DrawListBuilder); headless it keeps its line up to date and nothing else.

#include <string>
#include <vector>

#include "platform/core/TypeBuilder.h"

namespace sf {

class GoalLine : public Behaviour {
  SF_COMPONENT(GoalLine, Behaviour)
 public:
  static void describe(TypeBuilder<GoalLine>& t);

  std::string text;
  std::vector<std::string> countTags;
  Ref<SceneObject> then;
  std::string thenText;
  float announceSeconds = 3.0f;
  float size = 24.0f;

  void onStart() override;
  void onUpdate() override;

  /// The line as it reads now.
  const std::string& line() const { return line_; }
  /// Seconds of game time since the line first showed (negative before).
  double shownFor() const;
  /// The count of tagged objects in the line now (-1 without countTags).
  int count() const { return count_; }

 private:
  void refresh();

  std::string line_;
  int count_ = -1;
  bool thenShown_ = false;
  bool started_ = false;
  double shownAt_ = 0.0;
};

}  // namespace sf
