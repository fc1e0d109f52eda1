/*
 * Checks that validateClip accepts a well-formed clip and describes misplaced events, events
 * without an operation and negative lengths.
 */
#include <gtest/gtest.h>

#include "platform/anim/Clip.h"

namespace sf {
namespace {

TEST(ClipValidation, ReportsEventsThatCanNeverFireAndBadLengths) {
  // Both ends belong to the clip: events at 0 and at exactly 1.2 s are accepted.
  EXPECT_TRUE(validateClip(Clip{"pickup", 1.2, false, {{0.0, "a", {}}, {1.2, "b", {}}}}).empty());

  const std::vector<std::string> problems = validateClip(
      Clip{"pickup", 1.2, false, {{1.5, "Collideron", {}}, {-0.1, "x", {}}, {0.4, "", {}}}});
  ASSERT_EQ(problems.size(), 3u);
  // Problems follow the authored event order, numbered from 1, not the order of times.
  EXPECT_EQ(problems[0],
            "clip \"pickup\": event 1 (Collideron at 1.5 s) lies outside the clip (0 to 1.2 s) and "
            "never fires");
  EXPECT_EQ(
      problems[1],
      "clip \"pickup\": event 2 (x at -0.1 s) lies outside the clip (0 to 1.2 s) and never fires");
  EXPECT_EQ(problems[2], "clip \"pickup\": event 3 (? at 0.4 s) has no operation to call");

  EXPECT_EQ(validateClip(Clip{"bad", -1.0, false, {}}),
            std::vector<std::string>{"clip \"bad\": length -1 s is negative"});
}

}  // namespace
}  // namespace sf
