/*
 * Exercises a key-value store kept in an SQLite file, from plain round trips to files that are
 * damaged, foreign, locked, read-only, on a full disk or of a newer version. The usual path is to
 * prepare a file in a temporary folder, open a store with a report sink, check its reports and
 * status, change values, close it by leaving a scope, and then reopen it or compare bytes. Two
 * rules recur: a value that was set stays readable whatever happens to the file, and a file is
 * moved aside for unusable contents, not for being out of reach. Permission cases run in a child
 * process that reports back through a pipe.
 */
#include "platform/prefs/FullDisk.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/prefs/TempDir.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace sf {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Collects what a store reports. The sink captures this object's address, so a Reports must be
// declared before the store that uses it and must not move while that store lives.
struct Reports {
  std::vector<std::string> lines;
  PreferencesStore::Report sink() {
    return [this](std::string_view line) { lines.emplace_back(line); };
  }
};

// Binary mode keeps every byte, NULs included, so two results can be compared exactly. A file that
// cannot be opened gives an empty string.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary, so it is flushed and closed at the end of the statement, before a
// caller opens the file again.
void writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Runs SQL on a database file through a separate connection.
void execSql(const fs::path& p, const char* sql) {
  sqlite3* db = nullptr;
  // ASSERT needs a function that returns void, and a failure here ends this helper, not the test
  // that called it.
  ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST(PreferencesStore, ValuesSurviveReopenWithTheirTypes) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  // Quotes and SQL inside a key and a value would break or change a statement built by pasting
  // text together.
  const std::string tricky = "it's \"quoted\"; DROP TABLE prefs; --";
  // The length 3 is needed: without it the string would end at the NUL and hold just "a".
  const std::string withNul("a\0b", 3);
  {
    PreferencesStore store(file);
    store.setInt("level5", 5);
    // Too large for 32 bits, so a value narrowed anywhere on its way to the file and back would
    // come out different.
    store.setInt("negative", -9'000'000'000LL);
    store.setString("savelevel", "level3");
    store.setString("empty", "");
    store.setInt("retyped", 1);
    store.setString("retyped", "now text");
    store.setString(tricky, tricky);
    store.setString(withNul, withNul);
    store.setInt("gone", 1);
    store.remove("gone");
  }
  Reports reports;
  PreferencesStore store(file, reports.sink());
  EXPECT_TRUE(reports.lines.empty());
  EXPECT_TRUE(store.persistent());
  EXPECT_EQ(store.getInt("level5"), 5);
  EXPECT_EQ(store.getInt("negative"), -9'000'000'000LL);
  EXPECT_EQ(store.getString("savelevel"), "level3");
  EXPECT_TRUE(store.has("empty"));
  EXPECT_EQ(store.getString("retyped"), "now text");
  // The last set decides the type as well as the value, so the earlier integer 1 must not show
  // through.
  EXPECT_EQ(store.getInt("retyped"), 0);
  EXPECT_EQ(store.getString(tricky), tricky);
  EXPECT_EQ(store.getString(withNul), withNul);
  EXPECT_FALSE(store.has("gone"));
  // Eight different keys were set and "gone" was removed, which leaves 7; "retyped" was set twice
  // but counts once.
  EXPECT_EQ(store.size(), 7u);

  store.clear();
  // Opened while the first store is still open, so the clear must have reached the file without
  // waiting for a close.
  PreferencesStore cleared(file);
  EXPECT_EQ(cleared.size(), 0u);
}

TEST(PreferencesStore, AbsentAndWrongTypeReadDefaults) {
  PreferencesStore store = PreferencesStore::inMemory();
  store.setInt("count", 7);
  store.setString("name", "Ana");
  // A missing key reads the same as a stored 0 or empty text; has() is what tells them apart.
  EXPECT_EQ(store.getInt("missing"), 0);
  EXPECT_EQ(store.getString("missing"), "");
  EXPECT_FALSE(store.has("missing"));
  EXPECT_EQ(store.getString("count"), "");  // an integer read as text
  EXPECT_EQ(store.getInt("name"), 0);       // a text read as an integer
  EXPECT_TRUE(store.has("count"));
  EXPECT_FALSE(store.persistent());
}

TEST(PreferencesStore, StoredTypesAreIntegerAndText) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  {
    PreferencesStore store(file);
    store.setInt("i", 42);
    // Text that looks like a number: a column with numeric affinity would turn it into an integer,
    // and the row would read "t=integer".
    store.setString("t", "42");
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  // The table and column names are spelled out here, so renaming them in the store breaks this
  // test as well as existing files.
  ASSERT_EQ(
      sqlite3_prepare_v2(db, "SELECT key, typeof(value) FROM prefs ORDER BY key", -1, &st, nullptr),
      SQLITE_OK);
  std::vector<std::string> rows;
  while (sqlite3_step(st) == SQLITE_ROW) {
    // The text pointers last only until the next step or finalize, so each row is copied into a
    // string at once.
    rows.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + "=" +
                   reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  EXPECT_EQ(rows, (std::vector<std::string>{"i=integer", "t=text"}));
}

TEST(PreferencesStore, ValuesWrittenByAnotherProcessAreRead) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The store is made after the fork because an SQLite connection must not be carried into a
    // child process.
    PreferencesStore store(file);
    store.setInt("coins", 120);
    // The child leaves through _exit, which runs no destructors: its store is never closed and its
    // copy of `dir` does not delete the folder. The parent therefore finds only what each set had
    // already written.
    store.setString("savelevel", "level4");
    ::_exit(store.writeCount() == 2 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // The exit code has meaning only after a normal exit, so that is checked first.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  PreferencesStore store(file);
  EXPECT_EQ(store.getInt("coins"), 120);
  EXPECT_EQ(store.getString("savelevel"), "level4");
}

TEST(PreferencesStore, UnchangedSetWritesNothingAndAllocatesNothing) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  fs::path wal = file;
  // Appended with += because / would add a path separator; SQLite names the log after the database
  // file plus "-wal".
  wal += "-wal";
  PreferencesStore store(file);
  store.setInt("score", 10);
  store.setString("name", "a fairly long player name beyond small-string size");
  ASSERT_EQ(store.writeCount(), 2u);
  // file_size throws when the file is missing, so this also relies on the open store keeping a
  // write-ahead log.
  const auto walSize = fs::file_size(wal);

  const std::uint64_t before = test::allocationCount();
  for (int frame = 0; frame < 1000; ++frame) {
    store.setInt("score", 10);
    // The text is too long for a string's inline buffer, so even a temporary std::string made from
    // it would show up in the allocation count.
    store.setString("name", "a fairly long player name beyond small-string size");
  }
  EXPECT_EQ(test::allocationCount() - before, 0u);
  EXPECT_EQ(store.writeCount(), 2u);
  EXPECT_EQ(fs::file_size(wal), walSize);

  // A changed value, including a change of type, is one write each.
  store.setInt("score", 11);
  // The digits are the same but the type is not, so this counts: 2 writes before, then 11, then
  // "11", then "fresh" make 5.
  store.setString("score", "11");
  store.setInt("fresh", 0);  // absent -> 0 is a change: has() turns true
  EXPECT_EQ(store.writeCount(), 5u);
  EXPECT_GT(fs::file_size(wal), walSize);
  store.remove("never-there");
  EXPECT_EQ(store.writeCount(), 5u);
}

struct BadFile {
  const char* name;
  // A plain function pointer, which takes both a lambda without captures and a named function. It
  // is called with a path where nothing exists yet.
  void (*make)(const fs::path&);
};

void makeTruncatedStore(const fs::path& p) {
  {
    PreferencesStore store(p);
    // The values alone take 400 x 200 = 80,000 bytes, enough to spread over many database pages.
    for (int i = 0; i < 400; ++i) store.setString("key" + std::to_string(i), std::string(200, 'x'));
  }
  // Done after the store has closed, when SQLite has moved the log into the main file. Cutting
  // that in half removes pages the database still refers to.
  fs::resize_file(p, fs::file_size(p) / 2);
}

// The cases run from bytes that are no database at all to a sound database with the wrong
// contents. The garbage is given with its length, 14, because it contains a NUL that would
// otherwise end it early.
const BadFile kBadFiles[] = {
    {"garbage bytes",
     [](const fs::path& p) { writeFile(p, std::string("\x01\xff\x7f garbage \x00\x13", 14)); }},
    {"text file", [](const fs::path& p) { writeFile(p, std::string(5000, 'z')); }},
    {"another program's database",
     [](const fs::path& p) { execSql(p, "CREATE TABLE scores(player TEXT, points INTEGER)"); }},
    {"our table of a version this program never wrote",
     [](const fs::path& p) {
       {
         PreferencesStore store(p);
         store.setInt("k", 1);
       }
       // Zero is also what SQLite reports for a database whose user_version was never set, so
       // having the right table is not enough to be accepted.
       execSql(p, "PRAGMA user_version = 0");
     }},
    {"truncated store", makeTruncatedStore},
};

TEST(PreferencesStore, UnusableFileIsMovedAsideOnceReportedAndReplaced) {
  for (const BadFile& bad : kBadFiles) {
    SCOPED_TRACE(bad.name);
    TempDir dir;
    const fs::path file = dir / "prefs.sqlite3";
    bad.make(file);
    // Taken before the store sees the file, to prove later that the moved copy is the same byte
    // for byte.
    const std::string bytes = readFile(file);

    Reports reports;
    {
      PreferencesStore store(file, reports.sink());
      ASSERT_EQ(reports.lines.size(), 1u);
      EXPECT_NE(reports.lines[0].find(file.string()), std::string::npos) << reports.lines[0];
      EXPECT_TRUE(store.persistent());
      EXPECT_EQ(store.size(), 0u);
      store.setInt("after", 3);
    }
    const fs::path aside = dir / "prefs.sqlite3.corrupt-1";
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(readFile(aside), bytes);

    // Uses the same sink: the count staying at 1 shows that the replacement opens as an ordinary
    // store.
    PreferencesStore reopened(file, reports.sink());
    EXPECT_EQ(reports.lines.size(), 1u);
    EXPECT_EQ(reopened.getInt("after"), 3);
  }
}

TEST(PreferencesStore, MovingAsideNeverOverwritesAndTakesTheWalAlong) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  writeFile(dir / "prefs.sqlite3.corrupt-1", "older");
  // Number 2 is taken by a log alone. A number must be free for the database and its log together,
  // so the first usable one is 3.
  writeFile(dir / "prefs.sqlite3.corrupt-2-wal", "older wal");
  writeFile(file, "not a database at all, long enough to look like one............");
  writeFile(dir / "prefs.sqlite3-wal", "its wal");

  Reports reports;
  PreferencesStore store(file, reports.sink());
  ASSERT_EQ(reports.lines.size(), 1u);
  EXPECT_NE(reports.lines[0].find("corrupt-3"), std::string::npos) << reports.lines[0];
  EXPECT_EQ(readFile(dir / "prefs.sqlite3.corrupt-1"), "older");
  EXPECT_EQ(readFile(dir / "prefs.sqlite3.corrupt-2-wal"), "older wal");
  // The log has to carry the same number as its database, or the two could no longer be matched.
  EXPECT_EQ(readFile(dir / "prefs.sqlite3.corrupt-3-wal"), "its wal");
  EXPECT_TRUE(store.persistent());
}

TEST(PreferencesStore, WhatIsNotARegularFileIsNeverOpenedRenamedOrReplaced) {
  struct Case {
    const char* name;
    void (*make)(const fs::path&);
    // Text that must appear somewhere in the report, not the whole line.
    const char* reason;
  };
  const Case cases[] = {
      {"directory",
       [](const fs::path& p) {
         fs::create_directory(p);
         writeFile(p / "inside", "kept");
       },
       "a directory is in its place"},
      {"named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "not a regular file"},
      {"link to the null device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); },
       "not a regular file"},
      {"link to nothing", [](const fs::path& p) { fs::create_symlink(p.string() + ".none", p); },
       "a link to nothing"},
      {"a -wal that is a directory",
       [](const fs::path& p) {
         {
           PreferencesStore store(p);
           store.setInt("kept", 1);
         }
         // The closed store has removed its own log by now, so the name is free for a directory.
         fs::create_directory(p.string() + "-wal");
       },
       "-wal file: a directory is in its place"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir / "prefs.sqlite3";
    c.make(file);
    // symlink_status looks at the link itself, so a link replaced by a regular file would be
    // noticed even if its target were of the same type.
    const auto before = fs::symlink_status(file).type();
    Reports reports;
    {
      PreferencesStore store(file, reports.sink());
      ASSERT_EQ(reports.lines.size(), 1u);
      EXPECT_NE(reports.lines[0].find(file.string()), std::string::npos) << reports.lines[0];
      EXPECT_NE(reports.lines[0].find(c.reason), std::string::npos) << reports.lines[0];
      EXPECT_NE(reports.lines[0].find("in memory"), std::string::npos) << reports.lines[0];
      EXPECT_FALSE(store.persistent());
      store.setInt("after", 3);
      EXPECT_EQ(store.getInt("after"), 3);
    }
    // Counted again after the store is gone: the unsaved "after" must not lead to a second report
    // at close.
    EXPECT_EQ(reports.lines.size(), 1u);
    EXPECT_EQ(fs::symlink_status(file).type(), before);
    // Asking through symlink_status also finds a link that points to nothing, which a plain
    // exists() would miss.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "prefs.sqlite3.corrupt-1")));
    // True only for the first case; there the folder's contents must have survived as well.
    if (fs::is_directory(file)) {
      EXPECT_EQ(readFile(file / "inside"), "kept");
    }
  }
}

// What a child process that may read but not write the store finds; "" when all is well.
std::string checkReadOnlyStore(const fs::path& file) {
  // Findings are gathered as text because a test failure recorded in the child process would not
  // reach the parent's results.
  std::vector<std::string> lines;
  std::string problems;
  {
    PreferencesStore store(file, [&](std::string_view l) { lines.emplace_back(l); });
    if (lines.size() != 1 || lines[0].find("cannot be written") == std::string::npos ||
        lines[0].find(file.string()) == std::string::npos)
      problems += "expected one report that the store cannot be written; ";
    // Being read-only is a state of its own: the stored values are available, yet the store does
    // not count as persistent.
    if (!store.readOnly() || store.persistent()) problems += "not opened read-only; ";
    if (store.getInt("level") != 4 || store.getString("savelevel") != "level4")
      problems += "the stored values were not read; ";
    store.setInt("level", 5);
    store.setString("fresh", "in memory");
    if (store.getInt("level") != 5 || store.getString("fresh") != "in memory")
      problems += "new values were not kept in memory; ";
  }
  // Checked after the store has closed, so a further report about the two unsaved changes would be
  // caught.
  if (lines.size() != 1) problems += std::to_string(lines.size()) + " reports instead of one; ";
  return problems;
}

/// Runs `check` in a child process and returns what it found; as root the child first
/// becomes `nobody`, since file permissions do not bind root.
std::string inUnprivilegedChild(const std::function<std::string()>& check) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid < 0) return "fork failed";
  // The child works on its own copy of memory, so whatever `check` changes in captured variables
  // is lost; only the returned text comes back.
  if (pid == 0) {
    ::close(fds[0]);
    std::string result;
    // The group is changed first, because after setuid the process no longer has the right to
    // change it.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
      result = "cannot drop privileges";
    else
      result = check();
    if (!result.empty() && ::write(fds[1], result.data(), result.size()) < 0) ::_exit(2);
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buf[256];
  // Reading ends when every write end is closed, which is why the parent closes its own copy
  // first. It reads before waiting, so a child with a long message cannot block on a full pipe.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, std::size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Without this a child that crashed before writing would look like "", which means success.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += "the child failed";
  return out;
}

TEST(PreferencesStore, StoreThatCannotBeWrittenIsReadAndKeptAsItIs) {
  struct Case {
    const char* name;
    mode_t fileMode;
    mode_t dirMode;
  };
  // The child is not the owner when it runs as nobody, so the "other" bits decide for it.
  const Case cases[] = {
      {"read-only file", 0444, 0777},
      {"read-only folder", 0666, 0555},
      {"both", 0444, 0555},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir / "prefs.sqlite3";
    {
      PreferencesStore store(file);
      store.setInt("level", 4);
      store.setString("savelevel", "level4");
    }
    const std::string bytes = readFile(file);
    ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
    // In a folder without write permission SQLite cannot create the files it needs beside the
    // database, so a file with mode 0666 still cannot be written there.
    ASSERT_EQ(::chmod(dir.path().c_str(), c.dirMode), 0);
    EXPECT_EQ(inUnprivilegedChild([&] { return checkReadOnlyStore(file); }), "");
    ::chmod(dir.path().c_str(), 0700);
    ::chmod(file.c_str(), 0600);
    // The folder's permissions are restored before this, which also lets TempDir delete its
    // contents.
    EXPECT_EQ(readFile(file), bytes) << "the file changed";
    EXPECT_FALSE(fs::exists(dir / "prefs.sqlite3.corrupt-1"));
    // The child set the level to 5, so reading 4 shows that the change stayed in its memory.
    EXPECT_EQ(PreferencesStore(file).getInt("level"), 4);
  }
}

TEST(PreferencesStore, UnreadableFileIsLeftInPlace) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  {
    PreferencesStore store(file);
    store.setInt("k", 1);
  }
  ::chmod(dir.path().c_str(), 0777);
  ::chmod(file.c_str(), 0);
  // The folder is open to everyone, so a rename would succeed. Finding the file still in place
  // means the store chose not to move it.
  EXPECT_EQ(inUnprivilegedChild([&] {
              std::vector<std::string> lines;
              PreferencesStore store(file, [&](std::string_view l) { lines.emplace_back(l); });
              std::string problems;
              if (lines.size() != 1 || lines[0].find("in memory") == std::string::npos)
                problems += "expected one report that preferences stay in memory; ";
              if (store.persistent()) problems += "the store claims to be persistent; ";
              return problems;
            }),
            "");
  EXPECT_FALSE(fs::exists(dir / "prefs.sqlite3.corrupt-1"));
  ::chmod(file.c_str(), 0600);
  EXPECT_EQ(PreferencesStore(file).getInt("k"), 1);
}

TEST(PreferencesStore, LockedStoreCostsLittleAndWritesItsValuesLater) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  Reports reports;
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  auto lock = [&] {
    // IMMEDIATE takes the write lock at once, before any change is made, so every write by the
    // store fails until the COMMIT.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  };
  auto unlock = [&] {
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  };
  {
    PreferencesStore store(file, reports.sink());
    store.setInt("coins", 1);
    store.setString("gone", "x");
    store.setInt("cleared later", 1);
    ASSERT_TRUE(reports.lines.empty());

    lock();
    const auto start = std::chrono::steady_clock::now();
    store.setInt("coins", 2);
    store.setString("savelevel", "level3");
    store.remove("gone");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(200)) << "each set waits a few milliseconds at most";
    EXPECT_EQ(reports.lines.size(), 1u);  // one report for the run of failures
    // The three are the new "coins", the new "savelevel" and the removal of "gone"; a removal has
    // to be remembered just like a value.
    EXPECT_EQ(store.pendingWrites(), 3u);
    EXPECT_EQ(store.getInt("coins"), 2);
    unlock();

    // The next write that succeeds takes the earlier ones along.
    store.setInt("level", 3);
    EXPECT_EQ(store.pendingWrites(), 0u);
    {
      // A second store reads the file itself, whereas `store` would answer from memory even if
      // nothing had been written.
      PreferencesStore seen(file);
      EXPECT_EQ(seen.getInt("coins"), 2);
      EXPECT_EQ(seen.getString("savelevel"), "level3");
      EXPECT_FALSE(seen.has("gone"));
      EXPECT_EQ(seen.getInt("level"), 3);
    }

    // A clear and a set that fail are written when the store closes.
    lock();
    store.clear();
    store.setInt("after clear", 7);
    // The clear counts as one change however many keys it drops, and the set after it is the
    // second.
    EXPECT_EQ(store.pendingWrites(), 2u);
    // Must come before the end of the block, where the destructor makes its last attempt to write.
    unlock();
  }
  sqlite3_close(other);
  PreferencesStore reopened(file);
  // The order matters when the waiting changes are written: had the clear come after the set, the
  // size would be 0.
  EXPECT_EQ(reopened.size(), 1u);
  EXPECT_EQ(reopened.getInt("after clear"), 7);
  // One report for each run of failures; the successful write in between lets the second run be
  // reported again.
  EXPECT_EQ(reports.lines.size(), 2u);
}

TEST(PreferencesStore, AStoreLockedWhileItIsMadeSaysSoAndWritesItsValuesLater) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // Locked before the store exists, so creating its table is already refused, not just the later
  // writes.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  Reports reports;
  {
    PreferencesStore store(file, reports.sink());
    store.setInt("coins", 3);
    EXPECT_EQ(store.getInt("coins"), 3);
    // Only "coins" is counted; the table that is still to be created is not a pending change.
    EXPECT_EQ(store.pendingWrites(), 1u);
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    store.setString("savelevel", "level2");  // the lock is gone: both are written
    EXPECT_EQ(store.pendingWrites(), 0u);
  }
  sqlite3_close(other);
  PreferencesStore reopened(file);
  EXPECT_EQ(reopened.getInt("coins"), 3);
  EXPECT_EQ(reopened.getString("savelevel"), "level2");
  std::string said;
  // Joined into one text because the checks look for phrases and do not depend on how many lines
  // carry them.
  for (const std::string& line : reports.lines) said += line + "\n";
  EXPECT_NE(said.find("cannot create the table: database is locked"), std::string::npos) << said;
  EXPECT_NE(said.find("changes will be written once it can be"), std::string::npos) << said;
  // SQLite gives this error when a rollback finds no transaction open. Here it would be noise on
  // top of the real cause, the lock.
  EXPECT_EQ(said.find("cannot rollback"), std::string::npos) << said;
}

TEST(PreferencesStore, ChangesStillUnwrittenAtCloseAreNamedAndNothingIsReportedAfter) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  Reports reports;
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  {
    PreferencesStore store(file, reports.sink());
    // Written before the lock is taken, so 3 is the value the file is left with at the end.
    store.setInt("level", 3);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store.setString("savelevel", "level4");
    store.setInt("level", 4);
    store.remove("missing");  // absent: nothing to write
    ASSERT_EQ(store.pendingWrites(), 2u);

    // The names come back in key order, not in the order of the changes: "savelevel" was set
    // first.
    EXPECT_EQ(store.close(), (std::vector<std::string>{"level", "savelevel"}));
    // The first line comes from the first write that failed, the second from close().
    ASSERT_EQ(reports.lines.size(), 2u);
    EXPECT_NE(reports.lines[1].find("'level', 'savelevel'"), std::string::npos) << reports.lines[1];
    EXPECT_NE(reports.lines[1].find(file.string()), std::string::npos) << reports.lines[1];

    // Closed: the values stay readable, changes stay in memory, nothing more is reported
    // (the report may go to a log that is gone by then).
    EXPECT_EQ(store.getInt("level"), 4);
    store.setInt("level", 5);
    EXPECT_EQ(store.getInt("level"), 5);
    // The change to 5 made after closing is not listed, as a closed store no longer tries to
    // write.
    EXPECT_TRUE(store.close().empty());
  }
  EXPECT_EQ(reports.lines.size(), 2u);
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  EXPECT_EQ(PreferencesStore(file).getInt("level"), 3);
}

TEST(PreferencesStore, StoreOnAFullDiskIsReadAndItsChangesAreWrittenOnceThereIsRoom) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  {
    PreferencesStore store(file);
    store.setInt("level", 4);
    store.setString("savelevel", "level4");
    store.setInt("cleared", 1);
  }
  // Declared outside the blocks below, so it outlives every store opened through it. The store
  // above was closed before the shim took over.
  test::FullDisk disk;
  disk.setFull(true);
  Reports reports;
  {
    PreferencesStore store(file, reports.sink());
    ASSERT_EQ(reports.lines.size(), 1u);
    EXPECT_NE(reports.lines[0].find("cannot be written now"), std::string::npos)
        << reports.lines[0];
    // Unlike a read-only store, this one expects to write later, so its changes are kept as
    // pending.
    EXPECT_TRUE(store.waitingToWrite());
    EXPECT_EQ(store.getInt("level"), 4);
    EXPECT_EQ(store.getString("savelevel"), "level4");

    // Still full: the changes wait, and the problem is not reported again.
    store.setInt("level", 5);
    store.remove("cleared");
    EXPECT_EQ(store.pendingWrites(), 2u);
    EXPECT_EQ(store.getInt("level"), 5);
    EXPECT_EQ(reports.lines.size(), 1u);

    // Room again: the next change writes them all.
    disk.setFull(false);
    // Nothing tells the store that there is room again; it finds out when this change makes it
    // try.
    store.setString("savelevel", "level5");
    EXPECT_FALSE(store.waitingToWrite());
    EXPECT_EQ(store.pendingWrites(), 0u);
    {
      PreferencesStore seen(file);
      EXPECT_EQ(seen.getInt("level"), 5);
      EXPECT_EQ(seen.getString("savelevel"), "level5");
      EXPECT_FALSE(seen.has("cleared"));
    }

    // Full again at close: what cannot be written is named.
    disk.setFull(true);
    store.setInt("level", 6);
    // Only "level" is named, since the earlier changes reached the file while there was room.
    EXPECT_EQ(store.close(), (std::vector<std::string>{"level"}));
  }
  EXPECT_FALSE(fs::exists(dir / "prefs.sqlite3.corrupt-1"));

  // A change made while the disk is full reaches the file when the store closes after
  // room came back.
  {
    PreferencesStore store(file);
    // The disk is still full from the end of the previous block, so this store starts out waiting.
    ASSERT_TRUE(store.waitingToWrite());
    store.setInt("level", 7);
    // Cleared before the block ends, so the destructor finds room and saves the 7.
    disk.setFull(false);
  }
  EXPECT_EQ(PreferencesStore(file).getInt("level"), 7);
}

TEST(PreferencesStore, StoreOfANewerVersionIsReadButNeverMovedNorWritten) {
  struct Case {
    const char* name;
    const char* sql;  // what the newer version changed
    // False where the table that held the keys has another name, so reading falls back to the
    // default 0.
    bool keysRead;
  };
  const Case cases[] = {
      {"a table added", "CREATE TABLE achievements(id TEXT); PRAGMA user_version = 2", true},
      {"the table renamed", "ALTER TABLE prefs RENAME TO settings; PRAGMA user_version = 7", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir / "prefs.sqlite3";
    {
      PreferencesStore store(file);
      store.setInt("level", 4);
    }
    execSql(file, c.sql);
    // Taken after every connection has closed, when the whole contents are in the main file.
    const std::string bytes = readFile(file);
    // The second opening must give the same report and read 4 again, which shows that the 9 set in
    // the first was not saved.
    for (int open = 0; open < 2; ++open) {
      Reports reports;
      PreferencesStore store(file, reports.sink());
      ASSERT_EQ(reports.lines.size(), 1u);
      EXPECT_NE(reports.lines[0].find("newer version"), std::string::npos) << reports.lines[0];
      EXPECT_FALSE(store.persistent());
      EXPECT_EQ(store.getInt("level"), c.keysRead ? 4 : 0);
      store.setInt("level", 9);
      EXPECT_EQ(store.getInt("level"), 9);
    }
    EXPECT_EQ(readFile(file), bytes) << "the file changed";
    EXPECT_FALSE(fs::exists(dir / "prefs.sqlite3.corrupt-1"));
  }
}

TEST(PreferencesStore, UnopenablePathGoesOnInMemory) {
  TempDir dir;
  writeFile(dir / "plain", "a file where a directory should be");
  // The first path lacks its parent folders, which the store does not create; the second has a
  // regular file where a folder is needed.
  for (const fs::path& file :
       {dir / "no" / "such" / "dir" / "prefs.sqlite3", dir / "plain" / "prefs.sqlite3"}) {
    SCOPED_TRACE(file.string());
    Reports reports;
    PreferencesStore store(file, reports.sink());
    ASSERT_EQ(reports.lines.size(), 1u);
    EXPECT_NE(reports.lines[0].find(file.string()), std::string::npos);
    EXPECT_FALSE(store.persistent());
    store.setString("k", "v");
    EXPECT_EQ(store.getString("k"), "v");
  }
  EXPECT_EQ(readFile(dir / "plain"), "a file where a directory should be");
}

TEST(PreferencesStore, DefaultPathFollowsXdgDataHomeThenHome) {
  TempDir dir;
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  // Copied because setenv may invalidate the pointers from getenv. After this they serve only to
  // tell whether a variable was set.
  const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

  ::setenv("HOME", (dir / "home").c_str(), 1);
  // Kept in a named string because the table below stores its c_str() and needs it to stay valid
  // throughout the loop.
  const std::string xdg = (dir / "xdg").string();
  struct Case {
    // Null means the variable is unset for that case.
    const char* xdg;
    fs::path expected;
  };
  // The relative value must give the same path as no value at all: only an absolute XDG_DATA_HOME
  // counts.
  const Case cases[] = {
      {xdg.c_str(), dir / "xdg" / "streetfall" / "prefs.sqlite3"},
      {"relative/ignored", dir / "home" / ".local" / "share" / "streetfall" / "prefs.sqlite3"},
      {nullptr, dir / "home" / ".local" / "share" / "streetfall" / "prefs.sqlite3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
    if (c.xdg)
      ::setenv("XDG_DATA_HOME", c.xdg, 1);
    else
      ::unsetenv("XDG_DATA_HOME");
    const fs::path p = PreferencesStore::defaultPath();
    EXPECT_EQ(p, c.expected);
    // The folders did not exist before, so the call itself has to create them; opening a store
    // would not.
    EXPECT_TRUE(fs::is_directory(p.parent_path()));
  }

  // A variable that was not set at the start is removed, not set to "", since the two can mean
  // different things to later code.
  if (oldXdg)
    ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
  if (oldHome)
    ::setenv("HOME", savedHome.c_str(), 1);
  else
    ::unsetenv("HOME");
}

}  // namespace
}  // namespace sf
