/*
 * Reads video frames and durations from files through Media Foundation's synchronous source
 * reader. open_reader starts a session, creates the reader and wraps both; samples come from the
 * reader and buffers from a sample, and each wrapper shares the session so that shutdown waits for
 * the last of them. For RGB frames the order is set_rgb32_output, then current_output_type for the
 * size and stride, then read_sample until it reports the end. media_duration takes the same first
 * steps but keeps nothing open.
 */
#include "platform/win32/win_media_frames.h"

#include <windows.h>
#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>
#include <mfreadwrite.h>
#include <propidl.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/win32/text.h"

namespace win32 {
namespace {

// The API takes these special stream indexes as DWORD while the headers define them as
// enumerators, so they are cast once here.
constexpr DWORD kFirstVideo = static_cast<DWORD>(MF_SOURCE_READER_FIRST_VIDEO_STREAM);
constexpr DWORD kMediaSource = static_cast<DWORD>(MF_SOURCE_READER_MEDIASOURCE);
constexpr ULONG kMfVersion = 0x20070;  // MF_SDK_VERSION 2, MF_API_VERSION 0x70

// One MFStartup, undone by MFShutdown when the last holder goes.
class MfStarted {
 public:
  // The object is made after MFStartup has succeeded, and the private constructor allows no other
  // way. Each MFShutdown in the destructor thus has its matching start. Several sessions may
  // overlap, since Media Foundation counts the starts.
  static base::Result<std::shared_ptr<const MfStarted>> start() {
    if (!ensure_sta()) return base::err("COM could not be entered on this thread");
    const HRESULT hr = MFStartup(kMfVersion, MFSTARTUP_FULL);
    if (FAILED(hr)) return base::err(hresult_text("MFStartup", hr));
    // A plain new, because make_shared cannot reach the private constructor.
    return std::shared_ptr<const MfStarted>(new MfStarted);
  }
  ~MfStarted() { MFShutdown(); }
  MfStarted(const MfStarted&) = delete;
  MfStarted& operator=(const MfStarted&) = delete;

 private:
  MfStarted() = default;
};
using MfSession = std::shared_ptr<const MfStarted>;

base::Result<Com<IMFSourceReader>> create_reader(const std::filesystem::path& file) {
  Com<IMFAttributes> attributes;
  HRESULT hr = MFCreateAttributes(attributes.put(), 1);
  // Lets the reader convert decoded YUV frames to RGB32. Without it set_rgb32_output would be
  // refused for ordinary compressed video.
  if (SUCCEEDED(hr)) hr = attributes->SetUINT32(MF_SOURCE_READER_ENABLE_VIDEO_PROCESSING, TRUE);
  if (FAILED(hr)) return base::err(hresult_text("MFCreateAttributes", hr));
  std::error_code ec;
  // The source resolver gets a full path; if none can be formed, the path is tried as it was
  // given.
  const std::filesystem::path full = std::filesystem::absolute(file, ec);
  Com<IMFSourceReader> reader;
  hr = MFCreateSourceReaderFromURL((ec ? file : full).c_str(), attributes.get(), reader.put());
  if (FAILED(hr)) return base::err(hresult_text("MFCreateSourceReaderFromURL " + path_text(file), hr));
  return reader;
}

// The GUID's FourCC when it is one made from a FourCC ({XXXXXXXX-0000-0010-8000-00AA00389B71});
// empty for any other, and for one whose code is no printable text (MFVideoFormat_RGB32, ...).
std::string fourcc_of(const GUID& g) {
  static constexpr BYTE kTail[8] = {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  if (g.Data2 != 0x0000 || g.Data3 != 0x0010 || memcmp(g.Data4, kTail, sizeof kTail) != 0) return {};
  std::string code;
  for (int i = 0; i < 4; ++i) {
    // The code lies in Data1 with its first letter in the lowest byte: 0x34363248 reads 48 32 36
    // 34, which is "H264". MFVideoFormat_RGB32 holds the number 22 there, whose first byte is
    // below 0x20, so the result is empty.
    const char c = static_cast<char>((g.Data1 >> (8 * i)) & 0xFF);
    if (c < 0x20 || c > 0x7E) return {};
    code += c;
  }
  return code;
}

// Attributes that are missing leave VideoShape's own defaults in place. A ratio with a zero term
// is ignored too, so it cannot reach a later division.
platform::VideoShape shape_of(IMFMediaType* type) {
  platform::VideoShape s;
  UINT32 rotation = 0;
  if (SUCCEEDED(type->GetUINT32(MF_MT_VIDEO_ROTATION, &rotation))) s.rotation = rotation;
  UINT32 n = 0, d = 0;
  if (SUCCEEDED(MFGetAttributeRatio(type, MF_MT_PIXEL_ASPECT_RATIO, &n, &d)) && n > 0 && d > 0) s.pixel_aspect = {n, d};
  return s;
}

class WinMediaBuffer final : public platform::MediaBuffer {
 public:
  WinMediaBuffer(MfSession session, Com<IMFMediaBuffer> buffer) : session_(std::move(session)), buffer_(std::move(buffer)) {}
  ~WinMediaBuffer() override {
    // A buffer dropped while locked is unlocked here; the body runs before buffer_ gives up its
    // reference.
    if (locked_) buffer_->Unlock();
  }
  // The span points into the buffer's own memory and covers its current length, not its capacity.
  // It is valid until unlock or the destruction of this object, so callers copy what they want to
  // keep.
  base::Result<std::span<const std::uint8_t>> lock() override {
    BYTE* data = nullptr;
    DWORD length = 0;
    const HRESULT hr = buffer_->Lock(&data, nullptr, &length);
    if (FAILED(hr)) return base::err(hresult_text("IMFMediaBuffer::Lock", hr));
    locked_ = true;
    return std::span<const std::uint8_t>(data, length);
  }
  base::Status unlock() override {
    const HRESULT hr = buffer_->Unlock();
    if (FAILED(hr)) return base::err(hresult_text("IMFMediaBuffer::Unlock", hr));
    // Cleared after success alone: if Unlock fails, the destructor tries once more.
    locked_ = false;
    return {};
  }

 private:
  MfSession session_;  // first: outlives the buffer
  Com<IMFMediaBuffer> buffer_;
  bool locked_ = false;
};

class WinMediaSample final : public platform::MediaSample {
 public:
  WinMediaSample(MfSession session, Com<IMFSample> sample) : session_(std::move(session)), sample_(std::move(sample)) {}
  base::Result<std::unique_ptr<platform::MediaBuffer>> contiguous_buffer() override {
    Com<IMFMediaBuffer> buffer;
    // A sample may be split over several buffers; this call joins them into one, copying if it
    // must, so callers see a frame as a single block.
    const HRESULT hr = sample_->ConvertToContiguousBuffer(buffer.put());
    if (FAILED(hr)) return base::err(hresult_text("IMFSample::ConvertToContiguousBuffer", hr));
    // The session is copied, not moved, because the sample keeps its own share and may be asked
    // again.
    return std::unique_ptr<platform::MediaBuffer>(std::make_unique<WinMediaBuffer>(session_, std::move(buffer)));
  }

 private:
  MfSession session_;
  Com<IMFSample> sample_;
};

class WinFrameReader final : public platform::VideoFrameReader {
 public:
  WinFrameReader(MfSession session, Com<IMFSourceReader> reader) : session_(std::move(session)), reader_(std::move(reader)) {
    // Only the video stream is read: the others would queue their samples for nobody. A file
    // without one keeps its selection; the calls on the video stream then fail as they should.
    if (SUCCEEDED(reader_->SetStreamSelection(kFirstVideo, TRUE)))
      for (DWORD i = 0;; ++i) {
        BOOL selected = FALSE;
        if (FAILED(reader_->GetStreamSelection(i, &selected))) break;
        Com<IMFMediaType> type;
        GUID major{};
        // A stream is switched off when its major type was read and is not video. If the type
        // cannot be read, the selection stays as it was.
        if (selected && SUCCEEDED(reader_->GetNativeMediaType(i, 0, type.put())) &&
            SUCCEEDED(type->GetGUID(MF_MT_MAJOR_TYPE, &major)) && major != MFMediaType_Video)
          reader_->SetStreamSelection(i, FALSE);
      }
  }

  base::Result<std::optional<platform::NativeVideoType>> native_video_type() override {
    Com<IMFMediaType> type;
    const HRESULT hr = reader_->GetNativeMediaType(kFirstVideo, 0, type.put());
    // A file without video, such as a song, is a valid answer: success with an empty optional. The
    // test stands before the general failure, which would turn it into an error.
    if (hr == MF_E_INVALIDSTREAMNUMBER) return std::optional<platform::NativeVideoType>();
    if (FAILED(hr)) return base::err(hresult_text("IMFSourceReader::GetNativeMediaType", hr));
    platform::NativeVideoType t;
    GUID subtype{};
    if (SUCCEEDED(type->GetGUID(MF_MT_SUBTYPE, &subtype))) t.subtype = fourcc_of(subtype);
    // Width and height are packed in one 64-bit attribute. If it is missing, t keeps the values it
    // was constructed with.
    MFGetAttributeSize(type.get(), MF_MT_FRAME_SIZE, &t.width, &t.height);
    t.shape = shape_of(type.get());
    return std::optional<platform::NativeVideoType>(std::move(t));
  }

  // Names the major type and subtype alone; the reader completes the rest, such as the frame size,
  // from the source and adds the decoder and converter. current_output_type then tells what was
  // really agreed.
  base::Status set_rgb32_output() override {
    Com<IMFMediaType> type;
    HRESULT hr = MFCreateMediaType(type.put());
    if (SUCCEEDED(hr)) hr = type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
    if (SUCCEEDED(hr)) hr = type->SetGUID(MF_MT_SUBTYPE, MFVideoFormat_RGB32);
    if (FAILED(hr)) return base::err(hresult_text("MFCreateMediaType", hr));
    hr = reader_->SetCurrentMediaType(kFirstVideo, nullptr, type.get());
    if (FAILED(hr)) return base::err(hresult_text("IMFSourceReader::SetCurrentMediaType", hr));
    return {};
  }

  base::Result<platform::VideoOutputType> current_output_type() override {
    Com<IMFMediaType> type;
    const HRESULT hr = reader_->GetCurrentMediaType(kFirstVideo, type.put());
    if (FAILED(hr)) return base::err(hresult_text("IMFSourceReader::GetCurrentMediaType", hr));
    platform::VideoOutputType t;
    MFGetAttributeSize(type.get(), MF_MT_FRAME_SIZE, &t.width, &t.height);
    UINT32 stride = 0;
    GUID subtype{};
    LONG derived = 0;
    if (SUCCEEDED(type->GetUINT32(MF_MT_DEFAULT_STRIDE, &stride))) {
      // The attribute is stored unsigned but means a signed number: 0xFFFFE200 is -7680, that is
      // 1920 pixels of 4 bytes with the rows stored bottom-up. The cast brings the sign back.
      t.default_stride = static_cast<std::int32_t>(stride);
    } else if (SUCCEEDED(type->GetGUID(MF_MT_SUBTYPE, &subtype)) &&
               SUCCEEDED(MFGetStrideForBitmapInfoHeader(subtype.Data1, t.width, &derived))) {
      // A type that does not say has the stride its format implies: bottom-up rows for RGB.
      t.default_stride = derived;
    }
    t.shape = shape_of(type.get());
    return t;
  }

  // Positions count in units of 100 ns, so 2.5 seconds is 25,000,000. The seek is not exact: the
  // reader may land on an earlier key frame, and the next sample can then lie before the requested
  // time.
  base::Status set_position(std::int64_t position_100ns) override {
    PROPVARIANT at;
    PropVariantInit(&at);
    // With GUID_NULL as the time format the value must be a VT_I8. It owns no memory, so there is
    // nothing to clear afterwards.
    at.vt = VT_I8;
    at.hVal.QuadPart = position_100ns;
    const HRESULT hr = reader_->SetCurrentPosition(GUID_NULL, at);
    if (FAILED(hr)) return base::err(hresult_text("IMFSourceReader::SetCurrentPosition", hr));
    return {};
  }

  platform::ReadSampleResult read_sample() override {
    platform::ReadSampleResult out;
    DWORD stream = 0, flags = 0;
    LONGLONG timestamp = 0;
    Com<IMFSample> sample;
    // With no asynchronous callback set on the reader, this call blocks until a sample or an event
    // is there.
    const HRESULT hr = reader_->ReadSample(kFirstVideo, 0, &stream, &flags, &timestamp, sample.put());
    // The order matters: a failed stream or the end can arrive with a successful HRESULT, so the
    // flags are looked at before the sample. Success without a sample is normal at a gap in the
    // stream, and the caller may read again. On failure error is filled and kind is not set here.
    if (FAILED(hr)) {
      out.error = hresult_text("IMFSourceReader::ReadSample", hr);
    } else if (flags & MF_SOURCE_READERF_ERROR) {
      out.error = "IMFSourceReader::ReadSample: the stream failed (MF_SOURCE_READERF_ERROR)";
    } else if (flags & MF_SOURCE_READERF_ENDOFSTREAM) {
      out.kind = platform::ReadSampleResult::Kind::kEndOfStream;
    } else if (!sample) {
      out.kind = platform::ReadSampleResult::Kind::kNoSample;
    } else {
      out.kind = platform::ReadSampleResult::Kind::kSample;
      // The sample takes a share of the session, so it stays usable after the reader has been
      // destroyed.
      out.sample = std::make_unique<WinMediaSample>(session_, std::move(sample));
    }
    return out;
  }

 private:
  MfSession session_;  // first: Media Foundation stays up until the reader is released
  Com<IMFSourceReader> reader_;
};

}  // namespace

base::Result<std::unique_ptr<platform::VideoFrameReader>> WinMediaFrames::open_reader(const std::filesystem::path& file) {
  // The session comes first because creating a reader needs Media Foundation running; both then
  // move into the frame reader.
  QB_TRY(session, MfStarted::start());
  QB_TRY(reader, create_reader(file));
  return std::unique_ptr<platform::VideoFrameReader>(
      std::make_unique<WinFrameReader>(std::move(*session), std::move(*reader)));
}

base::Result<std::optional<std::int64_t>> WinMediaFrames::media_duration(const std::filesystem::path& file) {
  // Locals are destroyed in reverse order, so the reader is released before the session shuts
  // Media Foundation down.
  QB_TRY(session, MfStarted::start());
  QB_TRY(reader, create_reader(file));
  PROPVARIANT value;
  PropVariantInit(&value);
  // Asks the media source as a whole and not a single stream, so files with sound alone have a
  // duration too.
  const HRESULT hr = (*reader)->GetPresentationAttribute(kMediaSource, MF_PD_DURATION, &value);
  // Some sources, such as live streams, state no duration; that is an empty answer, not a failure.
  if (hr == MF_E_ATTRIBUTENOTFOUND) return std::optional<std::int64_t>();
  if (FAILED(hr)) return base::err(hresult_text("IMFSourceReader::GetPresentationAttribute", hr));
  std::optional<std::int64_t> duration;
  // The value is unsigned, in units of 100 ns: 90 seconds is 900,000,000. Another type, or a
  // number beyond INT64_MAX that would turn negative in the cast, leaves the duration empty.
  if (value.vt == VT_UI8 && value.uhVal.QuadPart <= static_cast<ULONGLONG>(INT64_MAX))
    duration = static_cast<std::int64_t>(value.uhVal.QuadPart);
  PropVariantClear(&value);
  return duration;
}

}  // namespace win32
