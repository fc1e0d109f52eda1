/*
 * Replaces a file's contents with the given bytes. The path's type is checked by name first and
 * again on the open descriptor, since the file may change in between. Each failure fills the error
 * text and returns false.
 */
#include "platform/core/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sf {

namespace {
bool refuse(const std::filesystem::path& file, const std::string& why, std::string& error) {
  error = "cannot write '" + file.string() + "': " + why;
  return false;
}
}  // namespace

bool outputFileAllowed(const std::filesystem::path& file, std::string& error) {
  struct stat st {};
  // A failing stat, as for a missing file, passes here; open then reports any real obstacle.
  if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return refuse(file, "not a regular file", error);
  return true;
}

bool writeOutputFile(const std::filesystem::path& file, std::string_view bytes,
                     std::string& error) {
  auto fail = [&](const std::string& why) { return refuse(file, why, error); };
  if (!outputFileAllowed(file, error)) return false;
  struct stat st {};
  // Without blocking, in case a pipe took the file's place since the check.
  const int fd =
      ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) return fail(std::strerror(errno));
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail("not a regular file");
  }
  // write may take fewer bytes than offered: if it takes 4 of 10, done becomes 4 and the next call
  // offers the remaining 6.
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The reason is read before close, which may change errno.
      const std::string why = n < 0 ? std::strerror(errno) : "nothing written";
      ::close(fd);
      return fail(why);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) return fail(std::strerror(errno));
  return true;
}

}  // namespace sf
