/*
 * Checks how YAML text becomes a tree of nodes, how typed readers turn nodes into values, and how
 * faults are reported. Text or a file goes into a YamlDocument, lookups from its root give
 * YamlNodes, and the readers on those nodes add what they reject to a Diagnostics passed in by the
 * caller. Most checks compare the complete formatted report, so wording, order and the 1-based
 * line and column are all part of the contract. The last two tests work on real files in the
 * temporary directory and remove them at the end.
 */
#include "platform/io/YamlReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace sf {
namespace {

// Loads the text under the name t.yaml and returns the formatted report, which is empty for a
// clean load. Each call also checks that ok() agrees with the diagnostics: a document is ok
// exactly when loading it added none.
std::string loadErrors(const std::string& text, const YamlLimits& limits = {}) {
  Diagnostics diags;
  YamlDocument doc = YamlDocument::fromText(text, "t.yaml", diags, limits);
  EXPECT_EQ(doc.ok(), diags.empty());
  return diags.format();
}

// Each row gives a text and its entire report, so a missing, extra or reordered line fails the
// row. Columns count characters, not bytes: in the row with \xc3\xa9, the two bytes form one
// character at column 4, which puts the control byte at column 5.
TEST(YamlDocument, ReportsWhatTheParserLetsThroughOrRejects) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;  // the whole formatted report
  };
  // The brackets are balanced, so depth is the only fault to report. Columns 1 to 64 open the 64
  // permitted levels, and the bracket at column 65 is the first one too many.
  std::string deep(80, '[');
  deep += std::string(80, ']');
  // The NUL row passes its length of 15 because a string built from the bare literal would end at
  // the NUL. In the last row neither line is too deep alone, but 30 brackets around an alias to 40
  // more make at least 70 levels, reported at the alias in column 34.
  const Case cases[] = {
      {"unclosed flow list", "a: [1, 2\n",
       "t.yaml:2:1: syntax error: end of sequence flow not found\n"},
      {"unclosed brackets, only the real error", "[[[",
       "t.yaml:1:4: syntax error: end of sequence flow not found\n"},
      {"unclosed brackets in a mapping", "a:\n  b: [[x, y\n",
       "t.yaml:3:1: syntax error: end of sequence flow not found\n"},
      {"unclosed flow mapping", "a: {b: 1\n",
       "t.yaml:2:1: syntax error: end of map flow not found\n"},
      {"bad indentation", "a: b\n  c: d\n", "t.yaml:2:4: syntax error: illegal map value\n"},
      {"tab indentation", "\t- a\n", "t.yaml:1:2: syntax error: illegal block entry\n"},
      {"tab before a key", "a:\n\tb: 1\n",
       "t.yaml:2:1: syntax error: a tab cannot indent (use spaces)\n"},
      {"unknown escape", "a: \"x\\q\"\n",
       "t.yaml:1:6: syntax error: found unknown escape character (while parsing a quoted scalar "
       "from line 1, column 4)\n"},
      {"duplicate key, every one reported", "a: 1\nb: 2\na: 3\nc: {x: 1, x: 2}\n",
       "t.yaml:3:1: duplicate key 'a' (first at line 1)\n"
       "t.yaml:4:11: duplicate key 'x' (first at line 4)\n"},
      {"quote open at end of file", "a: 1\nb: \"abc\n  def\n",
       "t.yaml:2:4: quoted text is never closed (missing \")\n"},
      {"single quote open at end of file", "a: 'abc\n",
       "t.yaml:1:4: quoted text is never closed (missing ')\n"},
      {"list as a key", "? [1, 2]\n: x\n",
       "t.yaml:1:3: a key must be a name, not a list or mapping\n"},
      {"second document", "a: 1\n---\nb: 2\n",
       "t.yaml:2:1: content after the end of the document (a file holds one document)\n"},
      {"undefined alias", "a: *nope\n",
       "t.yaml:1:4: syntax error: the referenced anchor is not defined\n"},
      {"alias before its anchor", "a: *x\nb: &x 1\n",
       "t.yaml:1:4: syntax error: the referenced anchor is not defined\n"},
      {"alias inside its own anchor", "a: &x [1, *x]\n",
       "t.yaml:1:11: an alias cannot refer to a node that contains it\n"},
      {"deep nesting", deep, "t.yaml:1:65: nesting deeper than 64 levels\n"},
      // Bytes that are not text are placed where they are, counted in characters.
      {"invalid UTF-8", "a: 1\nb: x\xffy\n",
       "t.yaml:2:5: syntax error: invalid leading UTF-8 octet (byte 0xff)\n"},
      {"NUL byte", std::string("a: 1\nb: [1, \0]\n", 15),
       "t.yaml:2:8: syntax error: control characters are not allowed (byte 0x00)\n"},
      {"control byte in a comment", "a: 1\n  # \x01\n",
       "t.yaml:2:5: syntax error: control characters are not allowed (byte 0x01)\n"},
      {"control byte after non-ASCII text", "a: \xc3\xa9\x02\n",
       "t.yaml:1:5: syntax error: control characters are not allowed (byte 0x02)\n"},
      {"junk bytes after the document", "a: 1\n...\n\xfe\n",
       "t.yaml:3:1: syntax error: invalid leading UTF-8 octet (byte 0xfe)\n"},
      {"nesting through an alias",
       "a: &x " + std::string(40, '[') + std::string(40, ']') + "\nb: " + std::string(30, '[') +
           "*x" + std::string(30, ']') + "\n",
       "t.yaml:2:34: nesting deeper than 64 levels once the alias is expanded\n"},
  };
  YamlLimits depth64;
  depth64.maxDepth = 64;  // the nesting cases above are written for this limit
  for (const Case& c : cases) EXPECT_EQ(loadErrors(c.text, depth64), c.expected) << c.name;
  // The default limit leaves room for object trees a hundred levels deep.
  std::string hundred = std::string(200, '[') + std::string(200, ']');
  // Two hundred nested lists must load without a report, so the default maxDepth cannot drop below
  // 200 without failing here.
  EXPECT_EQ(loadErrors(hundred), "");
}

// The node limit counts nodes after aliases are expanded. The text built here is under a kilobyte,
// so a limit on bytes alone would let it through.
TEST(YamlDocument, RefusesAliasBombsAndOversizedText) {
  // Nine levels of nine aliases would expand to 9^9 nodes.
  std::string bomb = "a0: &a0 [x, x, x, x, x, x, x, x, x]\n";
  // Each pass adds a line such as a1: &a1 [*a0, *a0, ...], making every list nine times the one
  // before. a0 holds 9 scalars, a5 stands for 9^6 = 531441 and a6 for 9^7 = 4782969, which is
  // already past the million.
  for (int i = 1; i <= 9; ++i) {
    const std::string prev = "*a" + std::to_string(i - 1);
    bomb += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [" + prev;
    // Starts at 1 because the opening part of the line already holds the first alias; eight more
    // make nine.
    for (int k = 1; k < 9; ++k) bomb += ", " + prev;
    bomb += "]\n";
  }
  // Searches for the limit only, leaving open at which node the load gives up.
  EXPECT_NE(loadErrors(bomb).find("more than 1000000 nodes"), std::string::npos);

  YamlLimits small;
  small.maxBytes = 10;
  // The text is 3 + 11 + 1 = 15 bytes. The report names no line or column because the fault
  // belongs to the text as a whole.
  EXPECT_EQ(loadErrors("a: 12345678901\n", small),
            "t.yaml: file too large (15 bytes; at most 10)\n");
  // Restores the default byte limit; the next text is also 15 bytes long and would otherwise be
  // refused for its size before its nodes mattered.
  small = {};
  small.maxNodes = 5;
  // The list counts as a node too, so five numbers make six nodes.
  EXPECT_NE(loadErrors("[1, 2, 3, 4, 5]", small).find("more than 5 nodes"), std::string::npos);
}

// Separates three outcomes: a duplicate key fails the document but leaves its tree readable, a
// syntax error leaves no root, and a text with only a comment is valid with a null root. Absent
// and null are different states.
TEST(YamlDocument, KeepsTheTreeAfterRecoverableFaultsOnly) {
  Diagnostics diags;
  YamlDocument dup = YamlDocument::fromText("a: 1\na: 2\nb: 3\n", "t.yaml", diags);
  EXPECT_FALSE(dup.ok());
  EXPECT_EQ(dup.root().get("a").text(), "1");  // the first wins
  EXPECT_EQ(dup.root().get("b").text(), "3");

  YamlDocument broken = YamlDocument::fromText("a: [", "t.yaml", diags);
  EXPECT_FALSE(broken.root().present());

  YamlDocument empty = YamlDocument::fromText("# nothing\n", "t.yaml", diags);
  // The shared diags still holds the faults of the two earlier documents, so ok() must speak for
  // this document and not for the collector.
  EXPECT_TRUE(empty.ok());
  EXPECT_TRUE(empty.root().isNull());
}

TEST(YamlDocument, TreeKeepsOrderPositionsAndQuoting) {
  Diagnostics diags;
  const std::string text =
      "zeta: 1\n"
      "alpha:\n"
      "  - \"No\"\n"
      "  - 'it''s'\n"
      "  - \"a\\\"b\"\n"
      "mid: !!str 5\n"
      "block: |\n"
      "  two\n"
      "  lines\n"
      "nil: ~\n"
      "empty:\n"
      "text_null: \"null\"\n"
      "shared: &s {k: v}\n"
      "again: *s\n";
  YamlDocument doc = YamlDocument::fromText(text, "t.yaml", diags);
  ASSERT_TRUE(doc.ok()) << diags.format();
  const YamlNode root = doc.root();
  ASSERT_TRUE(root.isMap());
  std::vector<std::string> keys;
  for (const YamlNode::Entry& e : root.entries()) keys.push_back(e.key.text());
  // The order is that of the text; sorted keys would put again and alpha first.
  EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "mid", "block", "nil", "empty",
                                            "text_null", "shared", "again"}));

  const YamlNode alpha = root.get("alpha");
  ASSERT_EQ(alpha.size(), 3u);
  EXPECT_EQ(alpha.line(), 3);
  EXPECT_EQ(alpha[0].text(), "No");
  EXPECT_TRUE(alpha[0].quoted());
  EXPECT_EQ(alpha[0].line(), 3);
  // Two spaces, the dash and another space come first, so the opening quote is at column 5.
  EXPECT_EQ(alpha[0].column(), 5);
  EXPECT_EQ(alpha[1].text(), "it's");
  EXPECT_EQ(alpha[2].text(), "a\"b");
  // An index past the end gives an absent node instead of failing, just as get does for an unknown
  // key.
  EXPECT_FALSE(alpha[3].present());

  // The explicit !!str tag counts as quoting, which marks the 5 as text although it is written
  // without quotes.
  EXPECT_TRUE(root.get("mid").quoted());
  EXPECT_FALSE(root.get("zeta").quoted());
  EXPECT_EQ(root.get("block").text(), "two\nlines\n");
  EXPECT_TRUE(root.get("nil").isNull());
  EXPECT_TRUE(root.get("empty").isNull());
  EXPECT_EQ(root.get("empty").line(), 11);  // at its key, not at the next line
  // Quoting keeps the word null a text, unlike the plain ~ and the empty value above.
  EXPECT_TRUE(root.get("text_null").isScalar());
  EXPECT_EQ(root.get("again").get("k").text(), "v");
  EXPECT_FALSE(root.get("absent").present());
  // Looking up a key in a scalar also gives an absent node, so lookups can be chained without
  // checking each step.
  EXPECT_FALSE(root.get("zeta").get("x").present());
}

/// Runs one reader on the value of `v:` in `text` and returns the diagnostics it added.
std::string readerErrors(const std::string& text,
                         const std::function<void(const YamlNode&, Diagnostics&)>& read) {
  Diagnostics diags;
  YamlDocument doc = YamlDocument::fromText(text, "t.yaml", diags);
  EXPECT_TRUE(doc.ok()) << diags.format();
  // A text without v hands the reader an absent node; the row with w: 1 relies on this to reach
  // the missing value report.
  read(doc.root().get("v"), diags);
  return diags.format();
}

// The first part is empty and leaves no trace in the reports, which go straight to object
// 'Player', field 'v'. The checkKeys test fills that part instead and sees it printed in front.
const DiagnosticContext kCtx{"", "Player", "v"};

TEST(YamlNode, ReadersAcceptTheDocumentedForms) {
  Diagnostics diags;
  YamlDocument doc = YamlDocument::fromText(
      "t: [true, True, yes, YES, false, FALSE, no, No]\n"
      "i: [0, -12, +7, 0x1F, \"42\", -2147483648]\n"
      "f: [1, -2.5, 1e3, .5, \"3.25\", -0.0]\n"
      "s: [abc, \"No\", 5, '']\n"
      "v2: [1, -2]\n"
      "v3: [1.5, 0, -3]\n",
      "t.yaml", diags);
  ASSERT_TRUE(doc.ok());
  const YamlNode r = doc.root();
  const bool bools[] = {true, true, true, true, false, false, false, false};
  for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(r.get("t")[k].readBool(diags, kCtx), bools[k]) << k;
  // The lowest int is written as a subtraction because 2147483648 itself does not fit an int. The
  // quoted "42" shows that quotes do not stop a number from being read.
  const int ints[] = {0, -12, 7, 31, 42, -2147483647 - 1};
  for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(r.get("i")[k].readInt(diags, kCtx), ints[k]) << k;
  // These values have exact binary forms, so plain equality works without a tolerance; -0.0
  // compares equal to 0.
  const double floats[] = {1, -2.5, 1000, 0.5, 3.25, 0};
  for (std::size_t k = 0; k < 6; ++k)
    EXPECT_EQ(r.get("f")[k].readFloat(diags, kCtx), floats[k]) << k;
  const char* texts[] = {"abc", "No", "5", ""};
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(r.get("s")[k].readString(diags, kCtx), texts[k]);
  EXPECT_EQ(r.get("v2").readVec2(diags, kCtx), Vec2(1, -2));
  EXPECT_EQ(r.get("v3").readVec3(diags, kCtx), Vec3(1.5f, 0, -3));
  // One collector serves all the readers above, so this single check shows that none of them
  // complained about an accepted form.
  EXPECT_TRUE(diags.empty()) << diags.format();
}

// On a wrong form a reader's result must test false and the report must say what was expected and
// what was found. Nothing is rounded or clamped to fit: 2.5 is no whole number, and 1e999, too
// large for a double, is no number.
TEST(YamlNode, ReadersReportWrongFormsWithPositionAndContext) {
  using Read = std::function<void(const YamlNode&, Diagnostics&)>;
  const Read toBool = [](const YamlNode& n, Diagnostics& d) { EXPECT_FALSE(n.readBool(d, kCtx)); };
  const Read toInt = [](const YamlNode& n, Diagnostics& d) { EXPECT_FALSE(n.readInt(d, kCtx)); };
  // Both bounds are inclusive, and the report quotes them in place of the full int range.
  const Read toLayer = [](const YamlNode& n, Diagnostics& d) {
    EXPECT_FALSE(n.readInt(d, kCtx, 0, 31));
  };
  const Read toFloat = [](const YamlNode& n, Diagnostics& d) {
    EXPECT_FALSE(n.readFloat(d, kCtx));
  };
  const Read toText = [](const YamlNode& n, Diagnostics& d) {
    EXPECT_FALSE(n.readString(d, kCtx));
  };
  const Read toVec2 = [](const YamlNode& n, Diagnostics& d) { EXPECT_FALSE(n.readVec2(d, kCtx)); };
  const Read toVec3 = [](const YamlNode& n, Diagnostics& d) { EXPECT_FALSE(n.readVec3(d, kCtx)); };
  // Column 4 is where the value starts after "v: ". Rows with another position spell it out: a
  // missing value has none, and bad vector elements are reported one by one at their own columns,
  // 8 and 11 in the last row.
  const std::string at = "t.yaml:1:4: object 'Player', field 'v': ";
  struct Case {
    const char* text;
    const Read* read;
    std::string expected;
  };
  const Case cases[] = {
      {"v: \"No\"", &toBool,
       at + "expected true or false, found the text \"No\" (a quoted word is a text)"},
      {"v: on", &toBool, at + "expected true or false, found the text \"on\""},
      {"v: 1", &toBool, at + "expected true or false, found the number 1"},
      {"v: [true]", &toBool, at + "expected true or false, found a list"},
      {"w: 1", &toBool,
       "t.yaml: object 'Player', field 'v': missing value: expected true or false"},
      {"v: 2.5", &toInt, at + "expected a whole number, found the number 2.5"},
      {"v: 99999999999", &toInt,
       at + "the number 99999999999 is out of range (-2147483648 to 2147483647)"},
      {"v: 32", &toLayer, at + "the number 32 is out of range (0 to 31)"},
      {"v: ~", &toInt, at + "expected a whole number, found null"},
      {"v: nan", &toFloat, at + "expected a number, found the text \"nan\""},
      {"v: .inf", &toFloat, at + "expected a number, found the text \".inf\""},
      {"v: 1e999", &toFloat, at + "expected a number, found the text \"1e999\""},
      {"v: 1.5x", &toFloat, at + "expected a number, found the text \"1.5x\""},
      {"v: {a: 1}", &toFloat, at + "expected a number, found a mapping"},
      {"v: [a]", &toText, at + "expected a text, found a list"},
      {"v: [1, 2, 3]", &toVec2, at + "expected [x, y] (2 numbers), found a list of 3"},
      {"v: [1, 2]", &toVec3, at + "expected [x, y, z] (3 numbers), found a list of 2"},
      {"v: 3", &toVec3, at + "expected [x, y, z] (3 numbers), found the number 3"},
      {"v: [1, x, {}]", &toVec3,
       "t.yaml:1:8: object 'Player', field 'v': expected a number in [x, y, z] (3 numbers), found "
       "the text \"x\"\n"
       "t.yaml:1:11: object 'Player', field 'v': expected a number in [x, y, z] (3 numbers), found "
       "a mapping"},
  };
  for (const Case& c : cases) EXPECT_EQ(readerErrors(c.text, *c.read), c.expected + "\n") << c.text;
}

TEST(YamlNode, CheckKeysSuggestsKnownNames) {
  Diagnostics diags;
  YamlDocument doc =
      YamlDocument::fromText("log: Youwon\nwithn: 10\ncont: 2\nzzz: 1\n", "t.yaml", diags);
  // withn and cont are each one letter short of a known name and get a suggestion; zzz resembles
  // none and is reported without one.
  const std::vector<std::string> known = {"log", "within", "count"};
  EXPECT_FALSE(doc.root().checkKeys(known, diags, {"steps[2] (until)", "", ""}));
  EXPECT_EQ(diags.format(),
            "t.yaml:2:1: steps[2] (until): unknown key 'withn' (did you mean 'within'?)\n"
            "t.yaml:3:1: steps[2] (until): unknown key 'cont' (did you mean 'count'?)\n"
            "t.yaml:4:1: steps[2] (until): unknown key 'zzz'\n");
  Diagnostics none;
  EXPECT_TRUE(doc.root().checkKeys({"log", "withn", "cont", "zzz"}, none, {}));
  EXPECT_TRUE(none.empty());

  Diagnostics missing;
  // A missing required key is reported at the start of the mapping that lacks it, and the caller
  // gets an absent node back.
  EXPECT_FALSE(doc.root().require("scene", missing, {}).present());
  EXPECT_EQ(missing.format(), "t.yaml:1:1: missing key 'scene'\n");
}

TEST(YamlDocument, ReadsFilesAndReportsUnreadableOnes) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "sf_yaml_reader_test";
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "ok.yaml";
  // The temporary stream is closed at the end of this statement, so the content is on file before
  // fromFile opens it.
  std::ofstream(file) << "a: [1, 2, 3]\n";
  Diagnostics diags;
  // The last argument is the name the document goes by in file() and in reports. The call for
  // none.yaml leaves it out and is reported under its full path.
  YamlDocument doc = YamlDocument::fromFile(file, diags, {}, "scenes/ok.yaml");
  EXPECT_TRUE(doc.ok());
  EXPECT_EQ(doc.root().get("a").readVec3(diags, {}), Vec3(1, 2, 3));
  EXPECT_EQ(doc.root().file(), "scenes/ok.yaml");

  YamlDocument missing = YamlDocument::fromFile(dir / "none.yaml", diags);
  EXPECT_FALSE(missing.ok());
  EXPECT_FALSE(missing.root().present());
  EXPECT_EQ(diags.format(), (dir / "none.yaml").string() + ": cannot read the file\n");
  std::filesystem::remove_all(dir);
}

TEST(YamlDocument, ReadsOnlyRegularFilesAndNeverPastTheLimit) {
  // The process id keeps test runs going on at the same time out of each other's folder. Leftovers
  // under the same name are removed first, since mkfifo fails on a path that exists.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("sf_yaml_special_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "folder.yaml");
  ASSERT_EQ(::mkfifo((dir / "pipe.yaml").c_str(), 0600), 0);  // nobody writes: a read would block
  // The kind of file must be judged by the link's target. Reading this one would never reach an
  // end.
  std::filesystem::create_symlink("/dev/zero", dir / "endless.yaml");
  std::filesystem::create_symlink("/dev/null", dir / "null.yaml");
  struct Case {
    const char* name;
    std::filesystem::path path;
  };
  const Case cases[] = {
      {"directory", dir / "folder.yaml"},
      {"named pipe", dir / "pipe.yaml"},
      {"link to an endless device", dir / "endless.yaml"},
      {"link to the null device", dir / "null.yaml"},
  };
  for (const Case& c : cases) {
    Diagnostics diags;
    YamlDocument doc = YamlDocument::fromFile(c.path, diags, {}, "scenes/x.yaml");
    EXPECT_FALSE(doc.ok()) << c.name;
    EXPECT_FALSE(doc.root().present()) << c.name;
    EXPECT_EQ(diags.format(), "scenes/x.yaml: not a regular file\n") << c.name;
  }

  // The limit holds for the bytes actually read, not only for the size the file reports.
  std::ofstream(dir / "big.yaml") << "a: " << std::string(100, 'x') << "\n";
  YamlLimits small;
  small.maxBytes = 50;
  Diagnostics diags;
  // The file holds 3 + 100 + 1 = 104 bytes, and the report gives that full size.
  EXPECT_FALSE(YamlDocument::fromFile(dir / "big.yaml", diags, small, "big.yaml").ok());
  EXPECT_EQ(diags.format(), "big.yaml: file too large (104 bytes; at most 50)\n");
  if (std::filesystem::exists("/proc/self/maps")) {
    // A file of the process file system reports size 0 whatever it holds.
    small.maxBytes = 1;
    Diagnostics proc;
    // With a reported size of 0, only counting during the read can trip the limit. The total is
    // then unknown, hence "more than 1 bytes" instead of an exact size.
    YamlDocument::fromFile("/proc/self/maps", proc, small, "maps");
    EXPECT_EQ(proc.format(), "maps: file too large (more than 1 bytes)\n");
  }
  // Removes the links themselves, not the devices they point to.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sf
