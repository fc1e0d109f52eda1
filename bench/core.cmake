# Frame loop cost against object count, tagged-object counts and steady-state allocations.
sf_bench(bench_core SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_core.cpp ${CMAKE_CURRENT_LIST_DIR}/AllocationCounter.cpp
         DEPS sf_core)
