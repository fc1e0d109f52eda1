# sf_prefix_library(TARGET HEADER PREFIXES [SUFFIX DIR] LIBS NAME...): an imported target of
# the static libraries libNAME.a, with the folder of HEADER (under include/DIR), found in
# PREFIXES (a list) only, never in the system's folders. For the libraries that the scripts
# build from Debian's sources: scripts/libraries (native) and scripts/web (wasm).
function(sf_prefix_library target header prefixes)
  cmake_parse_arguments(L "" "SUFFIX" "LIBS" ${ARGN})
  # Not cached: a new prefix (a new version or recipe) is taken at the next configure.
  find_path(include_dir ${header} PATHS ${prefixes} PATH_SUFFIXES include/${L_SUFFIX}
            NO_CACHE NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(libs)
  foreach(lib IN LISTS L_LIBS)
    find_library(library_${lib} NAMES lib${lib}.a PATHS ${prefixes} PATH_SUFFIXES lib
                 NO_CACHE NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    list(APPEND libs ${library_${lib}})
  endforeach()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${include_dir}"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${include_dir}"
    INTERFACE_LINK_LIBRARIES "${libs}")
endfunction()
