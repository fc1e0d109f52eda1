/*
 * Watches folders through one non-blocking inotify descriptor and tells whether a listed file name
 * turned up in the queued events. watch() replaces the folder list, and changed() drains the queue
 * and matches events against that list. Without inotify the same methods watch nothing and answer
 * false.
 */
#include "app/FileWatcher.h"

#include <algorithm>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#define SF_HAS_INOTIFY 1
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace sf {

namespace fs = std::filesystem;

#ifdef SF_HAS_INOTIFY

FileWatcher::FileWatcher() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FileWatcher::~FileWatcher() {
  if (fd_ >= 0) ::close(fd_);
}

void FileWatcher::watch(const std::vector<fs::path>& files) {
  if (fd_ < 0) return;
  for (const Folder& f : folders_) inotify_rm_watch(fd_, f.wd);
  folders_.clear();
  for (const fs::path& file : files) {
    std::error_code ec;
    const fs::path abs = fs::absolute(file, ec).lexically_normal();
    const fs::path dir = abs.parent_path();
    // Files in one folder share a single watch: /a/x and /a/y give one entry with two names.
    auto it = std::find_if(folders_.begin(), folders_.end(),
                           [&](const Folder& f) { return f.path == dir; });
    if (it == folders_.end()) {
      const int wd = inotify_add_watch(fd_, dir.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
      // A folder that cannot be watched is skipped, and the remaining files are still handled.
      if (wd < 0) continue;
      folders_.push_back({wd, dir, {}});
      it = folders_.end() - 1;
    }
    it->names.push_back(abs.filename().string());
  }
}

bool FileWatcher::changed() {
  if (fd_ < 0) return false;
  // A match does not end the loop: the queue is read until empty, so events already seen are not
  // reported again by the next call.
  bool any = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) break;  // EAGAIN: nothing more for now
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      // Events without a name concern the watch itself, such as the notice inotify queues after a
      // watch is removed.
      if (e->len == 0) continue;
      const std::string name(e->name);
      for (const Folder& f : folders_)
        if (f.wd == e->wd && std::find(f.names.begin(), f.names.end(), name) != f.names.end())
          any = true;
    }
  }
  return any;
}

#else

FileWatcher::FileWatcher() = default;
FileWatcher::~FileWatcher() = default;
void FileWatcher::watch(const std::vector<fs::path>&) {}
bool FileWatcher::changed() { return false; }

#endif

}  // namespace sf
