# Animator playback: cost of one update of a typical character controller.
if(TARGET sf_anim)
  sf_bench(bench_anim SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_anim.cpp DEPS sf_anim)
endif()
