# Scene files: first load (read, parse, check, build) and cached reload of a 1,000-object scene.
if(TARGET sf_io)
  sf_bench(bench_io SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_io.cpp DEPS sf_io)
endif()
