# qb_embed_pages(<target> <function_name> <folder>)
#
# Compresses every non-hidden file below <folder> into a static library <target> that defines
# `context::EmbeddedPageTable <function_name>()` and declares it in "<name>.h", <name> being the
# function name with "::" as "_" (fixture::page_table gives "fixture_page_table.h"). Link <target>
# and include that header to reach the table. The tables are rebuilt when a file of the folder
# changes, appears or goes away. The tool qb_pagestore is built in the same build and runs as a
# build step.

# A cross build gets the tool from its own build for the machine (QB_PAGESTORE, cmake/WindowsDeps.cmake).
if(NOT QB_PAGESTORE)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/../tools/pagestore
                   ${PROJECT_BINARY_DIR}/tools/pagestore)
  set(QB_PAGESTORE qb_pagestore)
endif()

function(qb_embed_pages target function_name folder)
  get_filename_component(folder "${folder}" ABSOLUTE)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false "${folder}/*")
  set(inputs)
  foreach(f IN LISTS files)
    file(RELATIVE_PATH rel "${folder}" "${f}")
    if(NOT rel MATCHES "(^|/)\\.")
      list(APPEND inputs "${f}")
    endif()
  endforeach()

  string(REPLACE "::" "_" base_name "${function_name}")
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  set(source "${out_dir}/${base_name}.cpp")
  set(header "${out_dir}/${base_name}.h")
  # A file that goes away changes no input's time, so the list itself is an input too.
  set(list_file "${out_dir}/inputs.txt")
  string(REPLACE ";" "\n" listed "${inputs}")
  set(old "")
  if(EXISTS "${list_file}")
    file(READ "${list_file}" old)
  endif()
  if(NOT old STREQUAL "${listed}\n")
    file(WRITE "${list_file}" "${listed}\n")
  endif()
  add_custom_command(
    OUTPUT "${source}" "${header}"
    COMMAND ${QB_PAGESTORE} --folder "${folder}" --function "${function_name}"
            --source "${source}" --header "${header}"
    DEPENDS ${QB_PAGESTORE} "${list_file}" ${inputs}
    COMMENT "Embedding the pages of ${folder}"
    VERBATIM)
  add_library(${target} STATIC "${source}" "${header}")
  target_include_directories(${target} PUBLIC "${out_dir}")
  target_link_libraries(${target} PUBLIC qb_page_table)
endfunction()
