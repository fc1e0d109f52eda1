# The headless program and the window program beside it:
# - a headless run maps none of the window's libraries (SDL2, OpenGL, EGL, epoxy), while the
#   window program, run the same way, does (so the check sees them when they are there);
# - with ONLY_C_LIBRARIES (a build whose headless program links its libraries and the C++
#   runtime statically), a headless run maps no library but the C and maths libraries (and the dynamic loader);
# - the headless program without the window program beside it refuses `play` with a clear
#   message and status 2, and still runs headless.
#   cmake -DSTREETFALL=... -DWINDOW=... -DSCENARIO=... -DSCRATCH=<folder> [-DONLY_C_LIBRARIES=ON]
#         -P WindowProgram.cmake
set(window_libraries "lib(SDL2|GL|GLX|EGL|OpenGL|epoxy)[-.]")

function(loaded_libraries program out)
  set(ENV{LD_DEBUG} libs)
  execute_process(COMMAND ${program} run ${SCENARIO} RESULT_VARIABLE status
                  OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
  unset(ENV{LD_DEBUG})
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program} run ${SCENARIO}: exit status ${status}\n${stdout}")
  endif()
  string(REGEX MATCHALL "calling init: [^\n]*" inits "${stderr}")
  if(NOT inits)
    message(FATAL_ERROR "LD_DEBUG=libs printed nothing for ${program}")
  endif()
  set(${out} "${inits}" PARENT_SCOPE)
endfunction()

loaded_libraries(${STREETFALL} headless)
if(headless MATCHES "${window_libraries}")
  string(REPLACE ";" "\n" shown "${headless}")
  message(FATAL_ERROR "a headless run maps a window library:\n${shown}")
endif()
if(ONLY_C_LIBRARIES)
  foreach(init IN LISTS headless)
    if(NOT init MATCHES "/(ld-linux[^/]*|lib(c|m)\\.so\\.6)$")
      string(REPLACE ";" "\n" shown "${headless}")
      message(FATAL_ERROR "a headless run maps more than the C and maths libraries:\n${shown}")
    endif()
  endforeach()
endif()
loaded_libraries(${WINDOW} windowed)
if(NOT windowed MATCHES "libSDL2")
  message(FATAL_ERROR "the window program maps no SDL2, so the check above proves nothing")
endif()

# Alone in a folder (a hard link, since the program finds its neighbour from its own file).
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
file(CREATE_LINK ${STREETFALL} ${SCRATCH}/streetfall COPY_ON_ERROR)
execute_process(COMMAND ${SCRATCH}/streetfall play --frames 1 RESULT_VARIABLE status
                OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
if(NOT status EQUAL 2 OR NOT stderr MATCHES "cannot open a window: the window program [^\n]*streetfall-window is missing")
  message(FATAL_ERROR "play without the window program: status ${status}\n${stdout}\n${stderr}")
endif()
execute_process(COMMAND ${SCRATCH}/streetfall run ${SCENARIO} RESULT_VARIABLE status
                OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "run without the window program: status ${status}\n${stdout}\n${stderr}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
