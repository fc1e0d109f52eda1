# Third-party libraries of the WebAssembly build: Bullet, Recast/Detour, libyaml, SQLite and
# SDL2 built for wasm by scripts/web, each in a prefix of its own (SF_WEB_PREFIX, a list);
# the header-only GLM and CLI11 and stb's headers come from the system's Debian packages.
set(SF_WEB_PREFIX "" CACHE STRING "Prefixes of the libraries built for wasm (scripts/web)")

# Finds a header folder and libraries in the web prefixes only, never in the host's folders.
function(sf_web_library target header)
  cmake_parse_arguments(L "" "SUFFIX" "LIBS" ${ARGN})
  string(MAKE_C_IDENTIFIER "${target}" id)
  find_path(SF_WEB_${id}_INCLUDE ${header} PATHS ${SF_WEB_PREFIX} PATH_SUFFIXES include/${L_SUFFIX}
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(libs)
  foreach(lib IN LISTS L_LIBS)
    find_library(SF_WEB_${id}_${lib} NAMES ${lib} PATHS ${SF_WEB_PREFIX} PATH_SUFFIXES lib
                 NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    list(APPEND libs ${SF_WEB_${id}_${lib}})
  endforeach()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${SF_WEB_${id}_INCLUDE}"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${SF_WEB_${id}_INCLUDE}"
    INTERFACE_LINK_LIBRARIES "${libs}")
endfunction()

sf_web_library(sf::bullet btBulletDynamicsCommon.h SUFFIX bullet
               LIBS BulletSoftBody BulletDynamics BulletCollision LinearMath)
sf_web_library(sf::recast Recast.h SUFFIX recastnavigation LIBS Recast)
sf_web_library(sf::detour DetourNavMesh.h SUFFIX recastnavigation LIBS Detour)
sf_web_library(PkgConfig::YAML yaml.h LIBS yaml)
sf_web_library(SQLite::SQLite3 sqlite3.h LIBS sqlite3)
sf_web_library(SDL2::SDL2 SDL.h SUFFIX SDL2 LIBS SDL2)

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
