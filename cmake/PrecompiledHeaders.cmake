# Precompiled headers: nlohmann/json (which nearly every unit reaches through base/json.h), the
# standard library and, in the tests, GoogleTest are parsed once per build instead of once per
# unit.
#
#   qb_add_precompiled_header(<name> HEADERS <header>... [LIBS <lib>...])
#       makes the header <name> (an object library); LIBS bring the include paths and flags its
#       headers need, and every unit that uses it must be compiled with the same flags.
#   qb_use_precompiled_headers(<dir>)
#       gives every C++ target of the source folder <dir> and its subfolders that has none yet
#       the header qb_pch.
#
# GCC takes a precompiled header only when the unit's flags match those it was made with; a
# mismatch is a -Winvalid-pch warning and a slow build, not a failure.

set(QB_PCH_HEADERS
  <nlohmann/json.hpp>
  <atomic> <chrono> <condition_variable> <filesystem> <fstream> <functional> <map> <memory>
  <mutex> <optional> <span> <string> <string_view> <thread> <variant> <vector>)

function(qb_add_precompiled_header name)
  cmake_parse_arguments(P "" "" "HEADERS;LIBS" ${ARGN})
  set(source ${PROJECT_BINARY_DIR}/pch/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "")
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  target_precompile_headers(${name} PRIVATE ${P_HEADERS})
endfunction()

qb_add_precompiled_header(qb_pch HEADERS ${QB_PCH_HEADERS} LIBS nlohmann_json::nlohmann_json)

function(qb_use_precompiled_headers dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(own ${t} PRECOMPILE_HEADERS)
    get_target_property(reused ${t} PRECOMPILE_HEADERS_REUSE_FROM)
    if(NOT own AND NOT reused)
      target_precompile_headers(${t} REUSE_FROM qb_pch)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS subdirs)
    qb_use_precompiled_headers(${d})
  endforeach()
endfunction()
