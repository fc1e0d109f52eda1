# Physics step and navigation benchmarks.
sf_bench(bench_physics SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_physics.cpp DEPS sf_physics)
sf_bench(bench_nav SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_nav.cpp DEPS sf_nav)
