# The kit's AI fighters: a brawl of 20 enemies, and perception among growing scenery.
sf_bench(bench_enemies
         SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_enemies.cpp
         DEPS sf_kit sf_physics sf_nav sf_anim sf_ui sf_allocation_counter)
