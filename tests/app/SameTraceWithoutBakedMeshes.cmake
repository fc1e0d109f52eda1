# Plays a scenario on the bundled build and on a copy of its data without the baked
# navigation meshes: the traces must be the same, and only the copy's run may note a mesh
# built at load (on the error stream, never in the trace).
#   cmake -DSTREETFALL=exe -DGAME=dir -DCOPY=dir -DSCENARIO=file -P SameTraceWithoutBakedMeshes.cmake
file(REMOVE_RECURSE ${COPY})
file(COPY ${GAME}/ DESTINATION ${COPY})
file(GLOB baked ${COPY}/scenes/*.navmesh)
if(NOT baked)
  message(FATAL_ERROR "no baked navigation mesh in ${GAME}/scenes: the build bakes them")
endif()
file(REMOVE ${baked})
execute_process(COMMAND ${STREETFALL} run ${SCENARIO} --build ${GAME}/build.yaml
                RESULT_VARIABLE status1 OUTPUT_VARIABLE out1 ERROR_VARIABLE err1)
execute_process(COMMAND ${STREETFALL} run ${SCENARIO} --build ${COPY}/build.yaml
                RESULT_VARIABLE status2 OUTPUT_VARIABLE out2 ERROR_VARIABLE err2)
file(REMOVE_RECURSE ${COPY})
if(NOT status1 EQUAL 0 OR NOT status2 EQUAL 0)
  message(FATAL_ERROR "exit statuses ${status1} and ${status2}\n${out1}\n${err1}\n${err2}")
endif()
if(NOT out1 STREQUAL out2)
  message(FATAL_ERROR "the traces differ:\n--- baked\n${out1}\n--- built at load\n${out2}")
endif()
if(err1 MATCHES "built at load")
  message(FATAL_ERROR "the bundled build's mesh was not taken from its baked file:\n${err1}")
endif()
if(NOT err2 MATCHES "built at load")
  message(FATAL_ERROR "the copy without baked files did not note the build:\n${err2}")
endif()
