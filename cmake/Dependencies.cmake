# Third-party libraries, all from Debian packages (see README for the list).
find_package(PkgConfig REQUIRED)
find_package(glm REQUIRED)
pkg_check_modules(YAML REQUIRED IMPORTED_TARGET yaml-0.1)
find_package(SQLite3 REQUIRED)
find_package(CLI11 REQUIRED)

# Bullet: module mode only; the shipped config file names a library that is not installed.
find_package(Bullet REQUIRED MODULE)
if(NOT TARGET sf::bullet)
  add_library(sf::bullet INTERFACE IMPORTED)
  set_target_properties(sf::bullet PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${BULLET_INCLUDE_DIRS}"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${BULLET_INCLUDE_DIRS}"
    INTERFACE_LINK_LIBRARIES "${BULLET_LIBRARIES}")
endif()

# Recast/Detour ship no CMake or pkg-config files.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
if(NOT TARGET sf::recast)
  add_library(sf::recast UNKNOWN IMPORTED)
  set_target_properties(sf::recast PROPERTIES IMPORTED_LOCATION "${RECAST_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${RECAST_INCLUDE_DIR}"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${RECAST_INCLUDE_DIR}")
  add_library(sf::detour UNKNOWN IMPORTED)
  set_target_properties(sf::detour PROPERTIES IMPORTED_LOCATION "${DETOUR_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${RECAST_INCLUDE_DIR}"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${RECAST_INCLUDE_DIR}")
endif()

if(SF_TESTS)
  find_package(GTest REQUIRED)
endif()
if(SF_BENCH)
  find_package(benchmark REQUIRED)
endif()
