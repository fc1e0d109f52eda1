#pragma once
// Tells when any of a few files is saved, without blocking: the folders that hold them are
// watched with inotify, so a file an editor replaces (written aside, then renamed over the
// old one) is seen as well as one written in place. Where inotify is missing (the browser)
// nothing is ever reported.

#include <filesystem>
#include <string>
#include <vector>

namespace sf {

class FileWatcher {
 public:
  FileWatcher();
  ~FileWatcher();
  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;

  /// Whether saves can be seen here.
  bool ok() const { return fd_ >= 0; }
  /// Watches these files (and no others from now on).
  void watch(const std::vector<std::filesystem::path>& files);
  /// Whether one of the files was written (and closed) or replaced since the last call.
  bool changed();

 private:
  struct Folder {
    int wd = -1;
    std::filesystem::path path;
    std::vector<std::string> names;  ///< the watched files in it
  };
  int fd_ = -1;
  std::vector<Folder> folders_;
};

}  // namespace sf
