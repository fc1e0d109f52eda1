# Frame cost and allocations of the mission components' cut-scenes, on their fixture scenes.
if(TARGET sf_app)
  sf_bench(bench_missions SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_missions.cpp
           DEPS sf_app sf_allocation_counter)
  target_compile_definitions(bench_missions PRIVATE SF_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
