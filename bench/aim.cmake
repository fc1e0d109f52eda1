# The player's arm, hand and head corrections on a shipped level.
if(TARGET sf_app)
  sf_bench(bench_aim SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_aim.cpp
           DEPS sf_app sf_allocation_counter)
  target_compile_definitions(bench_aim PRIVATE SF_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
