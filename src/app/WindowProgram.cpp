// The headless program's window commands: it links none of the window's libraries (SDL2,
// OpenGL), so a command that opens a window runs in the window program built beside it.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "app/Commands.h"

namespace sf {

int windowProgramCommand(char** argv, std::ostream& err) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    err << "streetfall: cannot open a window: cannot find this program's own file (" << ec.message()
        << ")\n";
    return 2;
  }
  std::filesystem::path program = self.parent_path() / "streetfall-window";
  if (access(program.c_str(), X_OK) != 0) {
    err << "streetfall: cannot open a window: the window program " << program.string()
        << " is missing (" << std::strerror(errno)
        << "); it is built beside streetfall unless the window is linked in\n";
    return 2;
  }
  std::cout.flush();
  err.flush();
  // The window program sees the same command line, its first word included.
  execv(program.c_str(), argv);
  err << "streetfall: cannot start the window program " << program.string() << ": "
      << std::strerror(errno) << "\n";
  return 2;
}

}  // namespace sf
