/*
 * Pins down the exact text of load errors and of the name suggestions attached to them. Errors
 * gathered in a Diagnostics are rendered as one line each or joined into a single line, while
 * editDistance measures how far a mistyped name is from a known one, closestNames picks candidates
 * and withSuggestions words them. The expected strings are compared whole, so a change in wording
 * or punctuation fails here.
 */
#include "platform/core/Diagnostics.h"

#include <gtest/gtest.h>

namespace sf {
namespace {

TEST(Diagnostics, FormatLeavesOutUnknownParts) {
  struct Case {
    Diagnostic d;
    const char* expected;
  };
  const Case cases[] = {
      {{"scenes/level4.yaml", 12, 9, "Canvas/YouWon", "youwonpanel",
        "expected a scene object path, found a number", ""},
       "scenes/level4.yaml:12:9: object 'Canvas/YouWon', field 'youwonpanel': expected a scene "
       "object path, found a number"},
      {{"a.yaml", 3, 0, "", "", "bad", ""}, "a.yaml:3: bad"},
      {{"a.yaml", 0, 0, "", "", "cannot read the file", ""}, "a.yaml: cannot read the file"},
      {{"a.yaml", 1, 2, "", "within", "bad", "steps[3] (until)"},
       "a.yaml:1:2: steps[3] (until), field 'within': bad"},
      {{"a.yaml", 1, 2, "Player", "", "bad", ""}, "a.yaml:1:2: object 'Player': bad"},
  };
  for (const Case& c : cases) EXPECT_EQ(Diagnostics::format(c.d), c.expected);
}

TEST(Diagnostics, KeepsEveryErrorInOrderAndCapsWhatItStores) {
  Diagnostics diags;
  diags.add("a.yaml", 1, 1, {}, "first");
  // The object and field are the second and third parts here; the empty first part adds nothing to
  // the text.
  diags.add("a.yaml", 2, 1, {"", "Obj", "f"}, "second");
  EXPECT_EQ(diags.format(), "a.yaml:1:1: first\na.yaml:2:1: object 'Obj', field 'f': second\n");
  // The log's form: the same, on one line.
  EXPECT_EQ(diags.formatOneLine(),
            "a.yaml:1:1: first; a.yaml:2:1: object 'Obj', field 'f': second");

  Diagnostics flood;
  // Adding past the cap still counts, so the tail can report count minus stored, here 7.
  for (std::size_t i = 0; i < Diagnostics::kMaxKept + 7; ++i) flood.add("f", 1, 1, {}, "x");
  EXPECT_EQ(flood.count(), Diagnostics::kMaxKept + 7);
  EXPECT_EQ(flood.all().size(), Diagnostics::kMaxKept);
  EXPECT_NE(flood.format().find("... and 7 more errors"), std::string::npos);
  const std::string line = flood.formatOneLine();
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_TRUE(line.ends_with("f:1:1: x; ... and 7 more errors")) << line.substr(line.size() - 60);
}

TEST(Diagnostics, EditDistanceCountsSwapsAndIgnoresCase) {
  EXPECT_EQ(editDistance("until", "until"), 0);
  EXPECT_EQ(editDistance("Until", "uNTIL"), 0);
  EXPECT_EQ(editDistance("untill", "until"), 1);
  EXPECT_EQ(editDistance("wiat", "wait"), 1);  // neighbours swapped
  EXPECT_EQ(editDistance("", "abc"), 3);
  // Two substitutions (k to s, e to i) and an added g make 3.
  EXPECT_EQ(editDistance("kitten", "sitting"), 3);
}

TEST(Diagnostics, ClosestNamesSuggestsOnlyPlausibleNames) {
  const std::vector<std::string> steps = {"wait",  "frames", "until",   "hold", "release",
                                          "press", "device", "axis",    "drag", "drop",
                                          "click", "call",   "start",   "set",  "move",
                                          "show",  "hide",   "destroy", "load", "expect"};
  struct Case {
    const char* wrong;
    std::vector<std::string> expected;
  };
  // Sharing letters is not enough: "dro" is one edit from "drop" but two from "drag", and "st"
  // gets "set" but not "start", although "start" contains it.
  const Case cases[] = {
      {"untill", {"until"}},
      {"Wait", {"wait"}},
      {"frame", {"frames"}},
      {"relase", {"release"}},
      {"dro", {"drop"}},
      {"xyzzy", {}},
      {"expectation", {"expect"}},  // one contains the other
      {"st", {"set"}},
  };
  for (const Case& c : cases) EXPECT_EQ(closestNames(c.wrong, steps), c.expected) << c.wrong;
  // Closest first, ties in the given order, at most `max`.
  const std::vector<std::string> near = {"abcdef", "abxdef", "abdef", "abcdeg"};
  // "abxdef" and "abcdeg" are each one edit away and keep their list order; "abcdef" and "abdef"
  // need two, so the limit of 2 cuts them.
  EXPECT_EQ(closestNames("abxdeg", near, 2), (std::vector<std::string>{"abxdef", "abcdeg"}));
}

TEST(Diagnostics, WithSuggestionsJoinsNames) {
  const std::vector<std::string> none, one = {"a"}, two = {"a", "b"}, three = {"a", "b", "c"};
  EXPECT_EQ(withSuggestions("m", none), "m");
  EXPECT_EQ(withSuggestions("m", one), "m (did you mean 'a'?)");
  EXPECT_EQ(withSuggestions("m", two), "m (did you mean 'a' or 'b'?)");
  EXPECT_EQ(withSuggestions("m", three), "m (did you mean 'a', 'b' or 'c'?)");
  const std::vector<std::string> keys = {"within", "log"};
  // This overload picks the candidates itself from the mistyped name, so "log" is left out.
  EXPECT_EQ(withSuggestions("unknown key 'withn'", "withn", keys),
            "unknown key 'withn' (did you mean 'within'?)");
}

}  // namespace
}  // namespace sf
