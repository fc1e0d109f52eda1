# Third-party libraries of the WebAssembly build: Bullet, Recast/Detour, libyaml, SQLite and
# SDL2 built for wasm by scripts/web, each in a prefix of its own (SF_WEB_PREFIX, a list);
# the header-only GLM and CLI11 and stb's headers come from the system's Debian packages.
set(SF_WEB_PREFIX "" CACHE STRING "Prefixes of the libraries built for wasm (scripts/web)")

include(${CMAKE_CURRENT_LIST_DIR}/PrefixLibrary.cmake)
sf_prefix_library(sf::bullet btBulletDynamicsCommon.h "${SF_WEB_PREFIX}" SUFFIX bullet
                  LIBS BulletSoftBody BulletDynamics BulletCollision LinearMath)
sf_prefix_library(sf::recast Recast.h "${SF_WEB_PREFIX}" SUFFIX recastnavigation LIBS Recast)
sf_prefix_library(sf::detour DetourNavMesh.h "${SF_WEB_PREFIX}" SUFFIX recastnavigation LIBS Detour)
sf_prefix_library(PkgConfig::YAML yaml.h "${SF_WEB_PREFIX}" LIBS yaml)
sf_prefix_library(SQLite::SQLite3 sqlite3.h "${SF_WEB_PREFIX}" LIBS sqlite3)
sf_prefix_library(SDL2::SDL2 SDL.h "${SF_WEB_PREFIX}" SUFFIX SDL2 LIBS SDL2)

# Header-only libraries from the host: only their own folders are put on the include path
# (through links in the build tree), so no host system header reaches the wasm compiler.
set(SF_WEB_HOST_INCLUDE ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${SF_WEB_HOST_INCLUDE})
foreach(dir glm CLI stb)
  if(NOT EXISTS ${SF_WEB_HOST_INCLUDE}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${SF_WEB_HOST_INCLUDE}/${dir} SYMBOLIC)
  endif()
endforeach()
foreach(target glm::glm CLI11::CLI11 PkgConfig::STB)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${SF_WEB_HOST_INCLUDE}"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${SF_WEB_HOST_INCLUDE}")
endforeach()
set_property(TARGET PkgConfig::STB APPEND PROPERTY
  INTERFACE_INCLUDE_DIRECTORIES "${SF_WEB_HOST_INCLUDE}/stb")
