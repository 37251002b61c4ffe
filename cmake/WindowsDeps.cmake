# What a Windows build takes from the machine that builds it (cmake/toolchains/mingw-w64.cmake).
#
# Header-only libraries (nlohmann/json, Boost's Asio, and the headers of libcurl and libtiff,
# which the core loads at run time) come from the machine's own packages, each through a link in
# the build's staging folder: /usr/include itself holds glibc's headers and must not be searched.
# GoogleTest is compiled from the machine's sources for the tests. The page-store tool runs at
# build time, so it is built for the machine in a build of its own (build-windows/host-tools).
#
# Not built for Windows, for want of a Windows build of a library here: the sim (libav, sqlite3,
# libsodium, libpng), the web shell and so the product's executable, the update signature check
# (libsodium), the page store's reader (brotli), and the PNG, JPEG, GIF and WebP codecs.

set(_qb_stage ${PROJECT_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${_qb_stage})
function(_qb_stage_header name target)
  if(NOT EXISTS ${target})
    message(FATAL_ERROR "${target} is missing: scripts/setup installs it")
  endif()
  file(CREATE_LINK ${target} ${_qb_stage}/${name} SYMBOLIC)
endfunction()
_qb_stage_header(nlohmann /usr/include/nlohmann)
_qb_stage_header(boost /usr/include/boost)
_qb_stage_header(curl /usr/include/x86_64-linux-gnu/curl)
# libtiff's configuration names fixed-size types only, the same on Windows.
foreach(h tiff.h tiffio.h tiffvers.h tiffconf.h)
  _qb_stage_header(${h} /usr/include/x86_64-linux-gnu/${h})
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${_qb_stage})

# Asio reaches <windows.h> and Winsock: without the rarely used parts of the first, and without
# its min and max macros, which meet std::min, std::max and names of ours.
add_library(Boost::boost INTERFACE IMPORTED)
target_include_directories(Boost::boost SYSTEM INTERFACE ${_qb_stage})
target_compile_definitions(Boost::boost INTERFACE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
target_link_libraries(Boost::boost INTERFACE ws2_32 mswsock)

set(CURL_INCLUDE_DIRS ${_qb_stage})
set(TIFF_INCLUDE_DIRS ${_qb_stage})

include(ExternalProject)
set(_qb_host_tools ${PROJECT_BINARY_DIR}/host-tools)
set(QB_PAGESTORE ${_qb_host_tools}/tools/pagestore/qb_pagestore)
ExternalProject_Add(qb_host_tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${_qb_host_tools}
  CMAKE_ARGS -DQB_HOST_TOOLS_ONLY=ON -DCMAKE_BUILD_TYPE=Release
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target qb_pagestore
  BUILD_BYPRODUCTS ${QB_PAGESTORE}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  USES_TERMINAL_BUILD ON)
