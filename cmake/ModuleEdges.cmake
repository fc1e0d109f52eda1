# Checks the include edges between the modules of a source tree and fails, naming each file,
# line and include, when one goes the wrong way:
#   cmake -DSRC=<src folder> [-DSTAMP=<file to touch when it passes>] -P ModuleEdges.cmake
#
# The rules (the README's architecture section says why):
# - platform code (platform/...) includes no game folder and no app code, and includes no
#   library header outside platform (that is checked for the game folders below);
# - platform/core includes only platform/core; no platform service includes platform/kit;
# - a game folder's header includes no other game folder; its .cpp files may include
#   another folder's components; no game file includes app code or an outside library's
#   headers (Bullet, Recast/Detour, YAML, SQLite, SDL, GL, CLI11);
# - only app code includes app code.
if(NOT SRC)
  message(FATAL_ERROR "usage: cmake -DSRC=<src folder> -P ModuleEdges.cmake")
endif()
get_filename_component(SRC "${SRC}" ABSOLUTE)
set(game_folders flow player weapons enemies missions)
set(library_headers "bullet/|Bt[A-Z]|btBullet|Bullet|Recast|Detour|DetourNav|yaml|sqlite3|SDL|GL/|epoxy|CLI/")

file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)
list(SORT files)
set(faults "")
set(count 0)
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" top "${file}")
  set(module "")
  if(top STREQUAL "platform")
    string(REGEX MATCH "^platform/[^/]+" module "${file}")
  endif()
  get_filename_component(ext "${file}" LAST_EXT)
  file(STRINGS ${SRC}/${file} lines REGEX "^[ \t]*#[ \t]*include")
  file(READ ${SRC}/${file} text)
  foreach(line IN LISTS lines)
    set(why "")
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(target "${CMAKE_MATCH_1}")
      string(REGEX MATCH "^[^/]+" target_top "${target}")
      string(REGEX MATCH "^platform/[^/]+" target_module "${target}")
      list(FIND game_folders "${target_top}" target_game)
      list(FIND game_folders "${top}" own_game)
      if(top STREQUAL "platform" AND target_game GREATER -1)
        set(why "platform code includes game code")
      elseif(NOT top STREQUAL "app" AND target_top STREQUAL "app")
        set(why "only the program includes app code")
      elseif(module STREQUAL "platform/core" AND target_top STREQUAL "platform"
             AND NOT target_module STREQUAL "platform/core")
        set(why "platform/core includes only platform/core")
      elseif(top STREQUAL "platform" AND NOT module STREQUAL "platform/kit"
             AND target_module STREQUAL "platform/kit")
        set(why "a platform service includes the character kit")
      elseif(own_game GREATER -1 AND ext STREQUAL ".h" AND target_game GREATER -1
             AND NOT target_top STREQUAL top)
        set(why "a game header includes another game folder (only .cpp files may)")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      set(target "${CMAKE_MATCH_1}")
      list(FIND game_folders "${top}" own_game)
      if(own_game GREATER -1 AND target MATCHES "^(${library_headers})")
        set(why "game code includes a library header; use the platform's interface")
      endif()
    endif()
    if(why)
      # The line number: the newlines before the include, plus one.
      string(FIND "${text}" "${line}" at)
      string(SUBSTRING "${text}" 0 ${at} before)
      string(REGEX MATCHALL "\n" newlines "${before}")
      list(LENGTH newlines number)
      math(EXPR number "${number} + 1")
      string(STRIP "${line}" shown)
      string(APPEND faults "${file}:${number}: ${shown}: ${why}\n")
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
endforeach()
if(faults)
  message(NOTICE "${faults}")
  message(FATAL_ERROR "include edges that go the wrong way: ${count} (in ${SRC}); see the README's "
                      "architecture section")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
