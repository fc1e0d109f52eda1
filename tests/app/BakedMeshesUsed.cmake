# Plays each scenario and fails when a level built its navigation mesh instead of taking
# the baked one: the baked files must be what the levels use when they first need a mesh.
#   cmake -DSTREETFALL=path -DSCENARIOS="a.yaml;b.yaml" -P BakedMeshesUsed.cmake
foreach(scenario IN LISTS SCENARIOS)
  execute_process(COMMAND ${STREETFALL} run ${scenario} RESULT_VARIABLE status
                  OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${scenario}: exit status ${status}\n${err}")
  endif()
  if(err MATCHES "navigation mesh of scene [^\n]* built")
    message(FATAL_ERROR "${scenario}: a level did not take its baked mesh:\n${err}")
  endif()
endforeach()
