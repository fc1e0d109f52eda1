# The game's own components live in five folders named after the game's subsystems; they
# build into one library, sf_game, on top of the character kit and the platform.
set(SF_GAME_FOLDERS flow player weapons enemies missions)
set(SF_GAME_SOURCES)
foreach(folder IN LISTS SF_GAME_FOLDERS)
  file(GLOB _sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  list(APPEND SF_GAME_SOURCES ${_sources})
endforeach()
set(SF_GAME_LIBRARIES)
if(SF_GAME_SOURCES AND TARGET sf_kit)
  list(SORT SF_GAME_SOURCES)
  sf_module(game SOURCES ${SF_GAME_SOURCES}
    DEPS sf_kit sf_core sf_prefs sf_input sf_services sf_anim sf_audio sf_ui sf_physics sf_nav)
  set(SF_GAME_LIBRARIES sf_game)
endif()
