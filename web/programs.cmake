# The wasm build's two programs, from the same objects (included from src/app).
#
# `streetfall.js` is the headless program under node: it reads and writes the host's files
# directly (scenarios, the game data, baked meshes), and its exit status is the program's.
target_link_options(streetfall PRIVATE -O2 -sENVIRONMENT=node -sNODERAWFS=1
                    -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)

# The game data for the page: a copy of game/ with the meshes baked by this build's own
# program, so that their keys are what the page computes.
set(SF_WEB_GAME ${CMAKE_BINARY_DIR}/page-data/game)
file(GLOB_RECURSE _sf_page_data CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/game/*.yaml)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/page-data.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/page-data
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/game ${SF_WEB_GAME}
  COMMAND streetfall bake --build ${SF_WEB_GAME}/build.yaml
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/page-data.stamp
  DEPENDS streetfall ${_sf_page_data}
  COMMENT "Copying the game data for the page and baking its navigation meshes"
  VERBATIM)
add_custom_target(page_data DEPENDS ${CMAKE_BINARY_DIR}/page-data.stamp)

# The page: page/index.html loads streetfall.js, .wasm and .data (the game data and the font,
# packaged at the paths the program opens: `game/` beside the working folder `/`).
set(SF_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set(SF_WEB_PAGE_DIR ${CMAKE_BINARY_DIR}/page)
sf_window_program(streetfall_page)
set_target_properties(streetfall_page PROPERTIES OUTPUT_NAME streetfall
                      RUNTIME_OUTPUT_DIRECTORY ${SF_WEB_PAGE_DIR})
target_link_options(streetfall_page PRIVATE
  -O2 -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sEXIT_RUNTIME=0
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency']"
  # Without $autoResumeAudioContext and $dynCall, SDL's audio, once turned on, stops the
  # page (the names are in a file: their dollar signs would not survive the shell).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/web/library-functions.json
  "SHELL:--preload-file ${SF_WEB_GAME}@/game"
  "SHELL:--preload-file ${SF_WEB_FONT}@${SF_WEB_FONT}")
# The data is packaged again whenever the game data changes.
set_property(TARGET streetfall_page APPEND PROPERTY LINK_DEPENDS
             ${PROJECT_SOURCE_DIR}/web/library-functions.json ${CMAKE_BINARY_DIR}/page-data.stamp)
add_dependencies(streetfall_page page_data)

# The page's own files.
set(_sf_page_files index.html streetfall-page.js manifest.webmanifest icon.svg)
set(_sf_page_outputs)
foreach(f IN LISTS _sf_page_files)
  add_custom_command(OUTPUT ${SF_WEB_PAGE_DIR}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/${f} ${SF_WEB_PAGE_DIR}/${f}
    DEPENDS ${PROJECT_SOURCE_DIR}/web/${f})
  list(APPEND _sf_page_outputs ${SF_WEB_PAGE_DIR}/${f})
endforeach()
add_custom_target(page_files ALL DEPENDS ${_sf_page_outputs})
