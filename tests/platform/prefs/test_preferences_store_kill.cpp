// A process killed at any moment never loses a set that returned, nor leaves garbage.

#include "platform/prefs/PreferencesStore.h"
#include "platform/prefs/TempDir.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <random>
#include <string>
#include <thread>

namespace sf {
namespace {

// Child: counts upward from the stored value, setting "s" = "value-<n>" then "n", and after
// each setInt returns tells the parent the value through the pipe. Never returns.
[[noreturn]] void writeForever(const std::filesystem::path& file, int out) {
  PreferencesStore store(file);
  std::int64_t n = store.getInt("n");
  for (;;) {
    ++n;
    store.setString("s", "value-" + std::to_string(n));
    store.setInt("n", n);
    if (::write(out, &n, sizeof n) != sizeof n) ::_exit(3);
  }
}

// Reads one reported value, waiting at most `timeoutMs`; false at the end of the pipe or
// on time-out.
bool readReport(int fd, std::int64_t& value, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) != 1) return false;
  return ::read(fd, &value, sizeof value) == sizeof value;
}

TEST(PreferencesStoreKill, CompletedSetsSurviveSigkill) {
  test::TempDir dir;
  const auto file = dir / "prefs.sqlite3";
  std::mt19937 rng(20240611);
  // Each round lets the writer report a few completed sets, then kills it at a random
  // moment of the set after them: the count of sets a round sees does not hang on the
  // speed of the disk, only where in a set the kill lands does.
  std::uniform_int_distribution<int> setsBeforeKill(1, 3);
  std::uniform_int_distribution<int> delayMicros(0, 3000);
  constexpr int kRounds = 50;

  std::int64_t lastReported = 0;
  std::int64_t lastRead = 0;
  std::int64_t setsSeen = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      writeForever(file, fds[1]);
    }
    ::close(fds[1]);
    const int wanted = setsBeforeKill(rng);
    std::int64_t value = 0;
    int got = 0;
    while (got < wanted && readReport(fds[0], value, 30'000)) {
      lastReported = value;
      ++got;
    }
    EXPECT_EQ(got, wanted) << "the writer stopped reporting";
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own";
    while (::read(fds[0], &value, sizeof value) == sizeof value) {
      lastReported = value;
      ++got;
    }
    ::close(fds[0]);
    setsSeen += got;

    int reports = 0;
    PreferencesStore store(file, [&](std::string_view) { ++reports; });
    EXPECT_EQ(reports, 0);
    const std::int64_t n = store.getInt("n");
    // The set in flight at the kill may or may not have committed (it was not reported
    // yet); nothing that was reported may be lost, and "s" is never behind "n".
    EXPECT_GE(n, lastReported);
    EXPECT_GE(n, lastRead);
    EXPECT_LE(n, std::max(lastReported, lastRead) + 1);
    const std::string_view s = store.getString("s");
    if (n > 0 || !s.empty()) {
      EXPECT_TRUE(s == "value-" + std::to_string(n) || s == "value-" + std::to_string(n + 1)) << s;
    }
    lastRead = n;
  }
  EXPECT_GE(setsSeen, kRounds) << "every round saw at least one completed set";
  EXPECT_GE(lastRead, setsSeen);
}

}  // namespace
}  // namespace sf
