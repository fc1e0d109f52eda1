# Third-party libraries, all from Debian packages (see README for the list).
find_package(PkgConfig REQUIRED)
find_package(glm REQUIRED)
find_package(CLI11 REQUIRED)

# Bullet and Recast/Detour built as static libraries from their Debian source packages
# (scripts/libraries, which scripts/setup runs), one prefix each. With them every native
# target links the same static physics and navigation code, and the headless program links
# every library it uses into itself (see src/app), so it starts without loading the C++
# library. Not given, the first configure takes those scripts/libraries has already built on
# this machine, if any; without them: Debian's shared libraries.
if(NOT DEFINED CACHE{SF_NATIVE_PREFIX})
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/libraries --built
                  OUTPUT_VARIABLE _sf_built OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE _sf_built_status ERROR_QUIET)
  if(NOT _sf_built_status EQUAL 0)
    set(_sf_built "")
  endif()
  set(SF_NATIVE_PREFIX "${_sf_built}" CACHE STRING
      "Prefixes of Bullet and Recast/Detour built as static libraries (scripts/libraries); empty: Debian's shared libraries")
endif()
if(SF_NATIVE_PREFIX)
  message(STATUS "Bullet and Recast/Detour: static, from ${SF_NATIVE_PREFIX}")
else()
  message(STATUS "Bullet and Recast/Detour: Debian's shared libraries (no SF_NATIVE_PREFIX)")
endif()
# The headless program links the C++ runtime statically when the libraries it links are
# static too; the sanitizers' runtimes need the shared one.
if(SF_NATIVE_PREFIX AND NOT SF_SANITIZE AND NOT SF_FUZZ)
  set(SF_STATIC_PROGRAM ON)
else()
  set(SF_STATIC_PROGRAM OFF)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/PrefixLibrary.cmake)
if(SF_NATIVE_PREFIX)
  sf_prefix_library(sf::bullet btBulletDynamicsCommon.h "${SF_NATIVE_PREFIX}" SUFFIX bullet
                    LIBS BulletDynamics BulletCollision LinearMath)
  sf_prefix_library(sf::recast Recast.h "${SF_NATIVE_PREFIX}" SUFFIX recastnavigation LIBS Recast)
  sf_prefix_library(sf::detour DetourNavMesh.h "${SF_NATIVE_PREFIX}" SUFFIX recastnavigation LIBS Detour)
  # libyaml and SQLite from their Debian packages' static archives; both need only the C
  # and maths libraries.
  find_path(SF_YAML_INCLUDE yaml.h REQUIRED)
  find_library(SF_YAML_STATIC NAMES libyaml.a REQUIRED)
  add_library(PkgConfig::YAML INTERFACE IMPORTED)
  set_target_properties(PkgConfig::YAML PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${SF_YAML_INCLUDE}"
    INTERFACE_LINK_LIBRARIES "${SF_YAML_STATIC}")
  find_path(SF_SQLITE_INCLUDE sqlite3.h REQUIRED)
  find_library(SF_SQLITE_STATIC NAMES libsqlite3.a REQUIRED)
  add_library(SQLite::SQLite3 INTERFACE IMPORTED)
  set_target_properties(SQLite::SQLite3 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${SF_SQLITE_INCLUDE}"
    INTERFACE_LINK_LIBRARIES "${SF_SQLITE_STATIC};m")
else()
  pkg_check_modules(YAML REQUIRED IMPORTED_TARGET yaml-0.1)
  find_package(SQLite3 REQUIRED)
  include(${CMAKE_CURRENT_LIST_DIR}/DebianSharedLibraries.cmake)
endif()

if(SF_TESTS)
  find_package(GTest REQUIRED)
endif()
if(SF_BENCH)
  find_package(benchmark REQUIRED)
endif()
