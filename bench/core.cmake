# Frame loop cost against object count, tagged-object counts and steady-state allocations.
sf_bench(bench_core SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_core.cpp
         DEPS sf_core sf_allocation_counter)
