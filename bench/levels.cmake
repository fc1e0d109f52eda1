# Load time and steady frame cost of every scene of the bundled game, run headless.
if(TARGET sf_app)
  sf_bench(bench_levels SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_levels.cpp
           DEPS sf_app sf_allocation_counter)
  target_compile_definitions(bench_levels PRIVATE SF_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
