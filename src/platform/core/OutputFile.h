#pragma once
// Writing a file the user named as an output (a recording, a screenshot, a report): only a
// regular file, or a missing one that is then created, is ever written. A named pipe would
// block the program until someone reads it, and a device such as /dev/full swallows or
// refuses what it is given, so anything else at the path is refused before it is opened.

#include <filesystem>
#include <string>
#include <string_view>

namespace sf {

/// Writes `bytes` to `file`, replacing its contents. False, with `error` saying why (the
/// path and the reason), when what is at `file` is not a regular file, or the file cannot
/// be opened, written in full or closed (a full disk reports there).
bool writeOutputFile(const std::filesystem::path& file, std::string_view bytes, std::string& error);
/// Whether `file` may be written later (a regular file or nothing yet): a command that
/// writes its output at the end asks first, so it refuses before doing its work. False, with
/// `error` saying why, as `writeOutputFile` would.
bool outputFileAllowed(const std::filesystem::path& file, std::string& error);

}  // namespace sf
