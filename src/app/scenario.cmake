# The scenario file parser, a library of its own so that its tests and the fuzzing entry
# point can use it without the rest of the program.
if(NOT TARGET sf_scenario)
  set(_sf_scenario_dir ${CMAKE_CURRENT_LIST_DIR})
  sf_module(scenario
    SOURCES ${_sf_scenario_dir}/Scenario.cpp ${_sf_scenario_dir}/ScenarioReader.cpp
            ${_sf_scenario_dir}/TextFormat.cpp
    DEPS sf_io sf_input)
endif()
