# The WebAssembly build (Debian's emscripten, through scripts/web): the same sources as the
# native build, compiled with wasm exceptions against libc++, plus a web-only include folder
# for what this libc++ lacks. The program is linked twice: `streetfall.js` runs under node
# (the headless program: traces, checks, baking) and `page/` plays in the browser.
# This clang warns that the experimental coroutine names it serves will go away.
add_compile_options(-fwasm-exceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/web/include)
include(${CMAKE_CURRENT_LIST_DIR}/WebDependencies.cmake)
# One program with the window linked in: there is no second program to start in a browser.
set(SF_WINDOW_LINKED ON)
# The meshes beside the scenes are the native build's: the wasm build bakes its own for the
# page, in its build folder (web/programs.cmake). Its C library's qsort orders the equal
# entries of Detour's bounding-volume tree differently, so its files differ from the native
# ones in a few bytes (both load either): the two would rewrite each other's files without end.
set(SF_BAKE OFF)

# The native program whose traces the node build must match, byte for byte.
set(SF_NATIVE_STREETFALL "" CACHE FILEPATH "The native streetfall program, for the trace checks")

# Debian's emscripten runs its JavaScript optimiser on node with Debian's acorn, found only
# through NODE_PATH: the link sets it, so a plain `cmake --build` works too.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
