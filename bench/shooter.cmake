# The shooter in a firefight: frame cost, allocations of a steady frame, one shot.
if(TARGET sf_game)
  sf_bench(bench_shooter SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_shooter.cpp
           DEPS sf_game sf_app sf_allocation_counter)
endif()
