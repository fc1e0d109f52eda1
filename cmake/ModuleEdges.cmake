# Checks the include edges between the modules of a source tree and fails, naming each file,
# line and include, when one goes the wrong way:
#   cmake -DSRC=<src folder> [-DSTAMP=<file to touch when it passes>] -P ModuleEdges.cmake
#
# The rules (the README's architecture section says why):
# - platform code (platform/...) includes no game folder and no app code, and includes no
#   library header outside platform (that is checked for the game folders below);
# - platform/core includes only platform/core; no platform service includes platform/kit;
# - a game folder's header includes no other game folder; its .cpp files include another
#   folder's header only where the lists below allow it; no game file includes app code or
#   an outside library's headers (Bullet, Recast/Detour, YAML, SQLite, SDL, GL, CLI11);
# - only app code includes app code.
# A listed edge that no file has any more is refused too, so the lists say what is there.
#
# A tree of its own (the checker's tests) gives its lists as -DGAME_VOCABULARY=... and
# -DGAME_EDGES=... in the forms below.
if(NOT SRC)
  message(FATAL_ERROR "usage: cmake -DSRC=<src folder> -P ModuleEdges.cmake")
endif()

# The game's shared vocabulary: headers every game folder may include, "HEADER: why".
if(NOT DEFINED GAME_VOCABULARY)
  set(GAME_VOCABULARY
    "flow/level_catalogue.h: the level catalogue, the scene names and preference keys that each folder's level-specific rules test and write"
  )
endif()
# Every other include from one game folder into another, "FILE -> HEADER: why". The
# missions' riflemen (LookAt) and the rescue reach the player's controller, and the enemies'
# alarm reaches the riflemen: enemies -> missions -> player, a line that the player's folder
# does not close (it reaches the robbers' chaser by its type's name).
if(NOT DEFINED GAME_EDGES)
  set(GAME_EDGES
    "enemies/v_AIMotor.cpp -> missions/LookAt.h: the alarm stops every rifleman's fire by clearing his LookAt's enemyfire flag"
    "missions/LookAt.cpp -> player/vThirdPersonController.h: a rifle shot takes health from the player's class-wide controller"
    "missions/Rescue.cpp -> player/vThirdPersonController.h: the rescue clears the player controller's president flag"
    "missions/Talking.cpp -> flow/Youloe.h: a dialogue's end releases the class-wide you-lose watcher"
    "player/vShooterMeleeInput.cpp -> weapons/vShooterWeapon.h: the shooter input aims, fires and reloads the player's gun"
  )
endif()
set(vocabulary "")
foreach(entry IN LISTS GAME_VOCABULARY)
  string(REGEX REPLACE ":.*" "" header "${entry}")
  list(APPEND vocabulary "${header}")
endforeach()
set(allowed "")
foreach(entry IN LISTS GAME_EDGES)
  string(REGEX REPLACE ":.*" "" edge "${entry}")
  list(APPEND allowed "${edge}")
endforeach()
set(seen "")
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
      elseif(own_game GREATER -1 AND target_game GREATER -1 AND NOT target_top STREQUAL top)
        list(FIND vocabulary "${target}" shared)
        list(FIND allowed "${file} -> ${target}" listed)
        if(shared GREATER -1)
          # The shared vocabulary: any game file.
        elseif(ext STREQUAL ".h")
          set(why "a game header includes another game folder (only .cpp files may)")
        elseif(listed EQUAL -1)
          set(why "an include between game folders that cmake/ModuleEdges.cmake does not list")
        else()
          list(APPEND seen "${file} -> ${target}")
        endif()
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
foreach(edge IN LISTS allowed)
  list(FIND seen "${edge}" found)
  if(found EQUAL -1)
    string(APPEND faults "${edge}: a listed edge between game folders that no file has; take it off the list\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(faults)
  message(NOTICE "${faults}")
  message(FATAL_ERROR "include edges that are not allowed: ${count} (in ${SRC}); see the README's "
                      "architecture section")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
