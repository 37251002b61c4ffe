// The FFmpeg libraries behind the sim's frame reader and transcoder, loaded when media work
// first asks for them rather than with the program: a Windows build has the system's media
// stack instead, and loading them at start cost every run most of its start-up and memory.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/buffer.h>
#include <libavutil/dict.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/os/shared_library.h"
#include "base/result.h"

namespace sim {

// Every function the sim calls, by the library it comes from.
#define QB_SIM_AV_FUNCTIONS(X)                                                                         \
  X(kUtil, avutil_version) X(kUtil, av_strerror) X(kUtil, av_rescale_q) X(kUtil, av_dict_set)          \
  X(kUtil, av_dict_free) X(kUtil, av_frame_alloc) X(kUtil, av_frame_free) X(kUtil, av_frame_unref)     \
  X(kUtil, av_buffer_create) X(kUtil, av_pix_fmt_desc_get) X(kUtil, av_image_fill_linesizes)            \
  X(kUtil, av_image_fill_plane_sizes) X(kCodec, avcodec_default_get_buffer2)                           \
  X(kCodec, avcodec_align_dimensions2)                                                                 \
  X(kScale, swscale_version) X(kScale, sws_getCachedContext) X(kScale, sws_scale)                      \
  X(kScale, sws_freeContext) X(kCodec, avcodec_version) X(kCodec, avcodec_find_decoder)                \
  X(kCodec, avcodec_alloc_context3) X(kCodec, avcodec_free_context)                                    \
  X(kCodec, avcodec_parameters_to_context) X(kCodec, avcodec_open2) X(kCodec, avcodec_flush_buffers)   \
  X(kCodec, avcodec_send_packet) X(kCodec, avcodec_receive_frame) X(kCodec, avcodec_get_name)          \
  X(kCodec, av_packet_alloc) X(kCodec, av_packet_free) X(kCodec, av_packet_unref)                      \
  X(kFormat, avformat_version) X(kFormat, avformat_open_input) X(kFormat, avformat_find_stream_info)   \
  X(kFormat, avformat_close_input) X(kFormat, av_seek_frame) X(kFormat, av_read_frame)               \
  X(kFormat, av_stream_get_side_data) X(kUtil, av_display_rotation_get)

// The loaded libraries and their functions, typed as the headers declare them. The libraries,
// once loaded, stay until the process ends.
struct AvLibrary {
  enum Part { kUtil, kScale, kCodec, kFormat, kParts };

#define QB_SIM_AV_POINTER(part, name) decltype(&::name) name = nullptr;
  QB_SIM_AV_FUNCTIONS(QB_SIM_AV_POINTER)
#undef QB_SIM_AV_POINTER

  std::vector<base::os::SharedLibrary> libraries;
};

// Frees an FFmpeg object with the loaded library's own function.
template <class T>
struct AvFree {
  const AvLibrary* av = nullptr;
  void operator()(T* p) const;
};
template <>
inline void AvFree<AVFormatContext>::operator()(AVFormatContext* p) const { av->avformat_close_input(&p); }
template <>
inline void AvFree<AVCodecContext>::operator()(AVCodecContext* p) const { av->avcodec_free_context(&p); }
template <>
inline void AvFree<AVPacket>::operator()(AVPacket* p) const { av->av_packet_free(&p); }
template <>
inline void AvFree<AVFrame>::operator()(AVFrame* p) const { av->av_frame_free(&p); }
template <>
inline void AvFree<SwsContext>::operator()(SwsContext* p) const { av->sws_freeContext(p); }
template <class T>
using AvPtr = std::unique_ptr<T, AvFree<T>>;

// The names to try for each library, in AvLibrary::Part order.
using AvLibraryNames = std::array<std::vector<std::string>, AvLibrary::kParts>;

// The libraries of the FFmpeg this was built against: each by the name its run-time package
// installs (its major version, from the headers), then by the development package's name.
AvLibraryNames built_av_library_names();

// Loads the libraries on the first call that needs them; a failure is tried again on the next
// call. Thread-safe.
class AvLoader {
 public:
  explicit AvLoader(AvLibraryNames names = built_av_library_names()) : names_(std::move(names)) {}
  // The error names the libraries and why they did not load (missing, or another version).
  base::Result<std::shared_ptr<const AvLibrary>> get();

 private:
  AvLibraryNames names_;
  std::mutex mu_;
  std::shared_ptr<const AvLibrary> loaded_;
};

}  // namespace sim
