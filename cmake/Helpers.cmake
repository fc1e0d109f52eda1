# sf_module(NAME SOURCES... DEPS ...): a static library of one platform module or game folder.
function(sf_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS" ${ARGN})
  add_library(sf_${name} STATIC ${M_SOURCES})
  target_include_directories(sf_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(sf_${name} PUBLIC ${M_DEPS})
endfunction()

# sf_test(NAME SOURCES... DEPS ...): a GoogleTest program registered with ctest.
function(sf_test name)
  cmake_parse_arguments(T "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
