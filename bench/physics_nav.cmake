# Physics step and navigation benchmarks.
sf_bench(bench_physics SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_physics.cpp DEPS sf_physics)
sf_bench(bench_nav SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_nav.cpp DEPS sf_nav)
# A level through the components: physics step, agents, mesh build at load, steady frame.
sf_bench(bench_physics_scene
         SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_physics_scene.cpp
         DEPS sf_physics sf_nav sf_allocation_counter)
