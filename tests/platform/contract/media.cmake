# The contract suite's media files, made with this machine's ffmpeg for both builds: one second
# of a 64x48 picture, red above and blue below, at 5 frames a second, in an AVI as uncompressed
# BGRA and as Motion JPEG.
find_program(QB_FFMPEG ffmpeg REQUIRED)
set(QB_CONTRACT_MEDIA ${CMAKE_BINARY_DIR}/contract_media)
set(qb_contract_media_files)
foreach(clip "raw.avi|-c:v rawvideo -pix_fmt bgra" "mjpeg.avi|-c:v mjpeg -pix_fmt yuvj420p -q:v 2")
  string(REPLACE "|" ";" parts "${clip}")
  list(GET parts 0 file)
  list(GET parts 1 codec)
  separate_arguments(codec)
  add_custom_command(OUTPUT ${QB_CONTRACT_MEDIA}/${file}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QB_CONTRACT_MEDIA}
    COMMAND ${QB_FFMPEG} -hide_banner -loglevel error -nostdin -y
            -f lavfi -i color=c=red:size=64x24:rate=5:duration=1,pad=64:48:0:0:blue ${codec} ${QB_CONTRACT_MEDIA}/${file}
    VERBATIM)
  list(APPEND qb_contract_media_files ${QB_CONTRACT_MEDIA}/${file})
endforeach()
add_custom_target(contract_media DEPENDS ${qb_contract_media_files})
add_dependencies(platform_contract_tests contract_media)
target_compile_definitions(platform_contract_tests PRIVATE CONTRACT_MEDIA="${QB_CONTRACT_MEDIA}")
