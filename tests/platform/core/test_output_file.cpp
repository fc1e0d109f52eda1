// Output files: only a regular file (or none yet) is written, and every failure is told.

#include "platform/core/OutputFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace sf {
namespace {

namespace fs = std::filesystem;

// Binary mode and stream-buffer iterators return each byte as stored, without skipping white
// space.
std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(OutputFile, WritesOnlyARegularFileAndSaysWhyNot) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("sf-output-" + std::to_string(::getpid()));
  // Clears what an earlier run with the same id may have left; otherwise mkfifo would fail on an
  // existing pipe.
  fs::remove_all(dir);
  fs::create_directories(dir);
  // These 25 bytes are longer than the 9 written later, so a replacement that did not truncate
  // would leave a tail and fail the comparison.
  std::ofstream(dir / "old.txt") << "older and longer contents";
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  struct Case {
    const char* name;
    fs::path file;
    const char* reason;  // nullptr: written
  };
  const Case cases[] = {
      {"a new file", dir / "new.txt", nullptr},
      {"a file replaced", dir / "old.txt", nullptr},
      {"a named pipe, which would block", dir / "pipe", "not a regular file"},
      {"a folder", dir, "not a regular file"},
      {"a device that is always full", "/dev/full", "not a regular file"},
      {"a folder that is not there", dir / "none" / "x.txt", "No such file or directory"},
  };
  // The length is given because the bytes contain a null, at which a plain literal would end after
  // "PNG".
  const std::string bytes("PNG\0bytes", 9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const bool written = writeOutputFile(c.file, bytes, error);
    EXPECT_EQ(written, c.reason == nullptr) << error;
    if (written) {
      EXPECT_EQ(contents(c.file), bytes);
    } else {
      // A failure must name the file as well as the reason.
      EXPECT_NE(error.find(c.file.string()), std::string::npos) << error;
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sf
