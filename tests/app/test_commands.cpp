// The program's commands run in-process on the fixture build: what they report and the
// exit status they answer with when the preferences store cannot keep what was played.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Commands.h"
#include "platform/prefs/PreferencesStore.h"

using namespace sf;

namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = SF_TEST_FIXTURES;

/// A fresh directory for one test, removed with everything in it.
struct Scratch {
  fs::path dir;
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "sf-commands-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path write(const std::string& name, const std::string& text) const {
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  }
};

TEST(Commands, RunNamesTheProgressThatCouldNotBeSavedAndFails) {
  Scratch scratch;
  const fs::path store = scratch.dir / "prefs.sqlite3";
  const fs::path scenario =
      scratch.write("locked.yaml", "build: " + (kFixtures / "build.yaml").string() +
                                       "\n"
                                       "scene: Start\n"
                                       "prefs: {savelevel: level4, level: 3}\n"
                                       "trace: [log]\n"
                                       "steps:\n"
                                       "  - frames: 2\n");
  PreferencesStore(store).setInt("level", 1);
  // Another process holds the store's write lock for the whole run.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(store.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  RunOptions options;
  options.scenarios = {scenario};
  options.prefs = store;
  std::ostringstream out, err;
  const int status = runCommand(options, out, err);
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  EXPECT_EQ(status, 1) << err.str();
  EXPECT_EQ(PreferencesStore(store).getInt("level"), 1);
  EXPECT_NE(err.str().find("progress not saved: 'level', 'savelevel'"), std::string::npos)
      << err.str();
  // The trace carries the store's own report of it, written while the log was alive.
  EXPECT_NE(out.str().find("not written when the store closed: 'level', 'savelevel'"),
            std::string::npos)
      << out.str();
}

}  // namespace
