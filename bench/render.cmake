# The draw list of every shipped scene, and the window's frame rate drawing it.
if(TARGET sf_play)
  sf_bench(bench_render SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_render.cpp
           DEPS sf_play sf_app sf_allocation_counter)
  target_compile_definitions(bench_render PRIVATE SF_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
