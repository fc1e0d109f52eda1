# Bullet and Recast/Detour from Debian's shared libraries, when no static build of them is
# given (SF_NATIVE_PREFIX).

# Bullet: module mode only; the shipped config file names a library that is not installed.
find_package(Bullet REQUIRED MODULE)
add_library(sf::bullet INTERFACE IMPORTED)
set_target_properties(sf::bullet PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${BULLET_INCLUDE_DIRS}"
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${BULLET_INCLUDE_DIRS}"
  INTERFACE_LINK_LIBRARIES "${BULLET_LIBRARIES}")

# Recast/Detour ship no CMake or pkg-config files.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
add_library(sf::recast UNKNOWN IMPORTED)
set_target_properties(sf::recast PROPERTIES IMPORTED_LOCATION "${RECAST_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${RECAST_INCLUDE_DIR}"
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${RECAST_INCLUDE_DIR}")
add_library(sf::detour UNKNOWN IMPORTED)
set_target_properties(sf::detour PROPERTIES IMPORTED_LOCATION "${DETOUR_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${RECAST_INCLUDE_DIR}"
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${RECAST_INCLUDE_DIR}")
