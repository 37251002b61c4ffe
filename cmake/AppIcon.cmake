# The application icon, drawn once in icons/icon.svg. rsvg-convert renders it at every size the
# packages and the executable need, and qb_iconpack packs the renders into build/icons/:
#
#   32x32.png  128x128.png  128x128@2x.png  icon.icns  icon.ico
#
# icon.ico holds six 32-bit PNG images (16, 24, 32, 48, 64 and 256 pixels). The static library
# qb_app_resources embeds it as the executable's application icon group; its header
# "app_resources.h" declares app_icon_group() and kAppIconGroupId.

find_program(QB_RSVG_CONVERT rsvg-convert REQUIRED)
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/../tools/icons ${PROJECT_BINARY_DIR}/tools/icons)

set(QB_ICON_SVG ${PROJECT_SOURCE_DIR}/icons/icon.svg)
set(QB_ICON_DIR ${PROJECT_BINARY_DIR}/icons)
set(_qb_render_dir ${QB_ICON_DIR}/render)

foreach(side IN ITEMS 16 24 32 48 64 128 256 512 1024)
  set(_qb_png_${side} ${_qb_render_dir}/${side}.png)
  add_custom_command(
    OUTPUT ${_qb_png_${side}}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_qb_render_dir}
    COMMAND ${QB_RSVG_CONVERT} --width ${side} --height ${side} --format png --output ${_qb_png_${side}} ${QB_ICON_SVG}
    DEPENDS ${QB_ICON_SVG}
    COMMENT "Rendering the application icon at ${side} px"
    VERBATIM)
endforeach()

set(_qb_icon_files)
foreach(pair IN ITEMS "32x32:32" "128x128:128" "128x128@2x:256")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 side)
  add_custom_command(
    OUTPUT ${QB_ICON_DIR}/${name}.png
    COMMAND ${CMAKE_COMMAND} -E copy ${_qb_png_${side}} ${QB_ICON_DIR}/${name}.png
    DEPENDS ${_qb_png_${side}}
    VERBATIM)
  list(APPEND _qb_icon_files ${QB_ICON_DIR}/${name}.png)
endforeach()

add_custom_command(
  OUTPUT ${QB_ICON_DIR}/icon.ico
  COMMAND qb_iconpack ico ${QB_ICON_DIR}/icon.ico
          ${_qb_png_16} ${_qb_png_24} ${_qb_png_32} ${_qb_png_48} ${_qb_png_64} ${_qb_png_256}
  DEPENDS qb_iconpack ${_qb_png_16} ${_qb_png_24} ${_qb_png_32} ${_qb_png_48} ${_qb_png_64} ${_qb_png_256}
  COMMENT "Packing icon.ico"
  VERBATIM)

add_custom_command(
  OUTPUT ${QB_ICON_DIR}/icon.icns
  COMMAND qb_iconpack icns ${QB_ICON_DIR}/icon.icns
          icp4=${_qb_png_16} icp5=${_qb_png_32} ic07=${_qb_png_128} ic08=${_qb_png_256} ic09=${_qb_png_512}
          ic10=${_qb_png_1024} ic11=${_qb_png_32} ic12=${_qb_png_64} ic13=${_qb_png_256} ic14=${_qb_png_512}
  DEPENDS qb_iconpack ${_qb_png_16} ${_qb_png_32} ${_qb_png_64} ${_qb_png_128} ${_qb_png_256} ${_qb_png_512}
          ${_qb_png_1024}
  COMMENT "Packing icon.icns"
  VERBATIM)
list(APPEND _qb_icon_files ${QB_ICON_DIR}/icon.ico ${QB_ICON_DIR}/icon.icns)
add_custom_target(qb_app_icons ALL DEPENDS ${_qb_icon_files})

set(_qb_resources_dir ${QB_ICON_DIR}/resources)
add_custom_command(
  OUTPUT ${_qb_resources_dir}/app_resources.cpp ${_qb_resources_dir}/app_resources.h
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_qb_resources_dir}
  COMMAND qb_iconpack embed ${_qb_resources_dir}/app_resources.cpp ${_qb_resources_dir}/app_resources.h
          ${QB_ICON_DIR}/icon.ico
  DEPENDS qb_iconpack ${QB_ICON_DIR}/icon.ico
  COMMENT "Embedding the application icon group"
  VERBATIM)
add_library(qb_app_resources STATIC ${_qb_resources_dir}/app_resources.cpp ${_qb_resources_dir}/app_resources.h)
target_include_directories(qb_app_resources PUBLIC ${_qb_resources_dir})
