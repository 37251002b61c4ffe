// Memory for whole video frames, the decoder's and the converted ones. Each frame has a mapping
// of its own, not filled first and in large pages where the system gives them: a frame of small
// pages costs its first writes thousands of page faults, and FFmpeg's own frame pool fills
// every new frame with zeros before the decoder writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/sim/av_library.h"

namespace sim {

class FrameMemory {
 public:
  // `size` bytes, then `slack` more that a writer of whole vectors may touch; none when the
  // system has no memory for it. What the bytes hold before they are written is unspecified.
  static std::unique_ptr<FrameMemory> map(std::size_t size, std::size_t slack = 0);
  ~FrameMemory();
  FrameMemory(const FrameMemory&) = delete;
  FrameMemory& operator=(const FrameMemory&) = delete;

  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  FrameMemory(void* base, std::size_t length, std::uint8_t* data, std::size_t size)
      : base_(base), length_(length), data_(data), size_(size) {}
  void* base_;
  std::size_t length_;
  std::uint8_t* data_;
  std::size_t size_;
};

// AVCodecContext.get_buffer2 for a decoder whose `opaque` is its AvLibrary: a video frame laid
// out as FFmpeg's own pool lays it out, in FrameMemory; anything else goes to FFmpeg's default.
int frame_memory_get_buffer(AVCodecContext* codec, AVFrame* frame, int flags);

}  // namespace sim
