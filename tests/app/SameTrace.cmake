# Runs two commands and checks that both succeed and print byte for byte the same standard
# output (a watched run and a headless one).
#   cmake -DFIRST="a;b" -DSECOND="a;b;c" -P SameTrace.cmake
execute_process(COMMAND ${FIRST} RESULT_VARIABLE s1 OUTPUT_VARIABLE out1 ERROR_VARIABLE err1)
execute_process(COMMAND ${SECOND} RESULT_VARIABLE s2 OUTPUT_VARIABLE out2 ERROR_VARIABLE err2)
if(NOT s1 EQUAL 0 OR NOT s2 EQUAL 0)
  message(FATAL_ERROR "exit statuses ${s1} and ${s2}\n${err1}\n${err2}")
endif()
if(NOT out1 STREQUAL out2)
  message(FATAL_ERROR "the traces differ:\n--- first\n${out1}\n--- second\n${out2}")
endif()
