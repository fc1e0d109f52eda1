# Runs a command and checks its exit status (EXPECT) and, when GOLDEN_TWICE is set, that a
# second run prints byte for byte the same standard output.
# FIFO names a named pipe to make (afresh) before the run, for commands given one to read.
# NOMATCH is a pattern the output must not contain.
#   cmake -DCMD="a;b;c" -DEXPECT=0 [-DTWICE=1] [-DMATCH=regex] [-DNOMATCH=regex] [-DFIFO=path]
#         -P RunAndCompare.cmake
if(DEFINED FIFO)
  file(REMOVE ${FIFO})
  execute_process(COMMAND mkfifo ${FIFO} RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "cannot make the named pipe ${FIFO}")
  endif()
endif()
execute_process(COMMAND ${CMD} RESULT_VARIABLE status OUTPUT_VARIABLE out1 ERROR_VARIABLE err1)
if(NOT status EQUAL EXPECT)
  message(FATAL_ERROR "exit status ${status}, expected ${EXPECT}\nstdout:\n${out1}\nstderr:\n${err1}")
endif()
if(DEFINED MATCH AND NOT "${out1}${err1}" MATCHES "${MATCH}")
  message(FATAL_ERROR "output does not match '${MATCH}'\nstdout:\n${out1}\nstderr:\n${err1}")
endif()
if(DEFINED NOMATCH AND "${out1}${err1}" MATCHES "${NOMATCH}")
  message(FATAL_ERROR "output contains '${CMAKE_MATCH_0}'\nstdout:\n${out1}\nstderr:\n${err1}")
endif()
if(TWICE)
  execute_process(COMMAND ${CMD} RESULT_VARIABLE status2 OUTPUT_VARIABLE out2 ERROR_VARIABLE err2)
  if(NOT out1 STREQUAL out2)
    message(FATAL_ERROR "the two runs printed different traces:\n--- first\n${out1}\n--- second\n${out2}")
  endif()
endif()
