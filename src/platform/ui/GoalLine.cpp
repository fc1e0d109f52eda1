/*
 * Keeps one line of text in step with the scene: each update counts tagged objects, checks whether
 * `then` is shown, and rebuilds the line only when either result changes. onStart must run first,
 * as it starts the clock for shownFor and forces the first build.
 */
#include "platform/ui/GoalLine.h"

#include <charconv>

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

namespace sf {

SF_DEFINE_COMPONENT(GoalLine)

void GoalLine::describe(TypeBuilder<GoalLine>& t) {
  t.summary(
      "the level's goal on the HUD: text (with {count}: the active objects tagged countTags), "
      "thenText once `then` shows, stated large for announceSeconds when it first shows");
  t.field("text", &GoalLine::text);
  t.field("countTags", &GoalLine::countTags);
  t.field("then", &GoalLine::then);
  t.field("thenText", &GoalLine::thenText);
  t.field("announceSeconds", &GoalLine::announceSeconds);
  t.field("size", &GoalLine::size);
}

void GoalLine::onStart() {
  started_ = true;
  shownAt_ = runtime().time();
  line_.reserve(text.size() + thenText.size() + 16);
  count_ = -2;  // forces the first refresh
  refresh();
}

void GoalLine::onUpdate() { refresh(); }

double GoalLine::shownFor() const { return started_ ? runtime().time() - shownAt_ : -1.0; }

void GoalLine::refresh() {
  int count = -1;
  if (!countTags.empty()) {
    count = 0;
    for (const std::string& tag : countTags) count += scene().countActiveWithTag(tag);
  }
  const SceneObject* next = then.get();
  // With an empty thenText the line stays on `text`, even while `then` is shown.
  bool thenShown = next && next->activeInHierarchy() && !thenText.empty();
  if (count == count_ && thenShown == thenShown_) return;
  count_ = count;
  thenShown_ = thenShown;
  const std::string& source = thenShown ? thenText : text;
  line_.clear();
  constexpr std::string_view kCount = "{count}";
  size_t at = source.find(kCount);
  // Without countTags the count is -1, and a "{count}" in the source stays as written.
  if (at == std::string::npos || count < 0) {
    line_ += source;
    return;
  }
  // Twelve characters hold any 32-bit int, whose longest form is 11 with its sign; to_chars adds
  // no terminator.
  char digits[12];
  auto end = std::to_chars(digits, digits + sizeof digits, count).ptr;
  line_.append(source, 0, at);
  line_.append(digits, end);
  line_.append(source, at + kCount.size());
}

}  // namespace sf
