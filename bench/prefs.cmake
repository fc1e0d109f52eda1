sf_bench(bench_prefs SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_prefs.cpp DEPS sf_prefs SQLite::SQLite3)
