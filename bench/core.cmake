# Frame loop cost against object count, tagged-object counts and steady-state allocations.
sf_bench(bench_core SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_core.cpp
         DEPS sf_core sf_allocation_counter)
# Waiting timed sequences: the sequence phase with many waiting, and a never-ending start per frame.
sf_bench(bench_sequences SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_sequences.cpp
         DEPS sf_core sf_allocation_counter)
