// WebP through libwebp: still and animated files decode (an animation gives its first frame),
// turned upright by the orientation of their EXIF chunk; the writer is lossless.
#include <algorithm>
#include <string>

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>

#include "media/codecs.h"

namespace media {
namespace {

// Both callers test for VP8_STATUS_OK first; a success status passed here would come out as a
// failure in the default text. Codes without a case keep their number there, so they can still be
// told apart.
base::Error decode_error(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY: return base::err("WebP: out of memory");
    case VP8_STATUS_INVALID_PARAM: return base::err("WebP: invalid parameter");
    case VP8_STATUS_BITSTREAM_ERROR: return base::err("WebP: not a WebP file or a corrupt bitstream");
    case VP8_STATUS_UNSUPPORTED_FEATURE: return base::err("WebP: unsupported feature");
    case VP8_STATUS_NOT_ENOUGH_DATA: return base::err("WebP: the file is truncated");
    default: return base::err("WebP: decoding failed (status " + std::to_string(static_cast<int>(status)) + ")");
  }
}

// Serves the encoder's own failures and also the size check made before encoding, so both give the
// same text. BAD_WRITE is what libwebp reports when write_to_sink returns 0.
base::Error encode_error(WebPEncodingError e) {
  switch (e) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY: return base::err("WebP: out of memory");
    case VP8_ENC_ERROR_BAD_DIMENSION: return base::err("WebP: a picture is at most 16383 x 16383 pixels");
    case VP8_ENC_ERROR_BAD_WRITE: return base::err("the output could not be written");
    case VP8_ENC_ERROR_FILE_TOO_BIG: return base::err("WebP: the file would be larger than 4 GiB");
    default: return base::err("WebP: encoding failed (error " + std::to_string(static_cast<int>(e)) + ")");
  }
}

// The animation decoder composes the frame onto the full canvas, so the picture has the canvas
// size and four channels even when the frame covers only part of it. Once the decoder exists, no
// branch returns early: each leaves its outcome in `out` and reaches the one delete at the end.
base::Result<Picture> first_frame(Bytes in) {
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return base::err("WebP: the library version does not match");
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  const WebPData data{in.data(), in.size()};
  WebPAnimDecoder* dec = WebPAnimDecoderNew(&data, &options);
  if (!dec) return base::err("WebP: corrupt animation");
  WebPAnimInfo info;
  base::Result<Picture> out = base::err("WebP: the animation has no frame");
  if (!WebPAnimDecoderGetInfo(dec, &info)) {
    out = base::err("WebP: corrupt animation");
  } else if (auto s = check_dimensions(info.canvas_width, info.canvas_height); !s) {
    out = base::err(s.error());
  } else {
    std::uint8_t* buf = nullptr;
    int timestamp = 0;
    // A failed step has two meanings: with frames still pending, the frame is corrupt; with none
    // left, the error that `out` started with stands.
    if (WebPAnimDecoderGetNext(dec, &buf, &timestamp) && buf) {
      auto pic = make_picture(info.canvas_width, info.canvas_height, 4, 8);
      // The buffer belongs to the decoder and dies with it, so the pixels are copied out before
      // the delete. For a 100 x 50 canvas that is 100 * 50 * 4 = 20000 bytes.
      if (pic) std::copy(buf, buf + pic->data.size(), pic->data.begin());
      out = std::move(pic);
    } else if (WebPAnimDecoderHasMoreFrames(dec)) {
      out = base::err("WebP: corrupt animation frame");
    }
  }
  WebPAnimDecoderDelete(dec);
  return out;
}

// The orientation in the file's EXIF chunk; 1 without one.
int orientation_of(Bytes in) {
  const WebPData data{in.data(), in.size()};
  WebPDemuxer* demux = WebPDemux(&data);
  if (!demux) return 1;
  int orientation = 1;
  WebPChunkIterator chunk;
  // Chunk numbers start at 1, so this asks for the first EXIF chunk. The iterator is filled only
  // when the call succeeds, hence its release inside the branch, before the demuxer goes.
  if ((WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & EXIF_FLAG) && WebPDemuxGetChunk(demux, "EXIF", 1, &chunk)) {
    orientation = exif_orientation(Bytes(chunk.chunk.bytes, chunk.chunk.size));
    WebPDemuxReleaseChunkIterator(&chunk);
  }
  WebPDemuxDelete(demux);
  return orientation;
}

base::Result<Picture> decode_stored(Bytes in) {
  WebPBitstreamFeatures features;
  if (const VP8StatusCode s = WebPGetFeatures(in.data(), in.size(), &features); s != VP8_STATUS_OK) {
    return decode_error(s);
  }
  // WebPDecode takes still pictures only, so animations leave here.
  if (features.has_animation) return first_frame(in);
  auto pic = make_picture(static_cast<std::uint64_t>(features.width), static_cast<std::uint64_t>(features.height),
                          features.has_alpha ? 4 : 3, 8);
  if (!pic) return base::err(pic.error());

  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return base::err("WebP: the library version does not match");
  config.output.colorspace = features.has_alpha ? MODE_RGBA : MODE_RGB;
  // The decoder writes straight into the picture's own storage, with rows packed: 100 pixels take
  // a stride of 300 bytes as RGB and 400 as RGBA. The channel count and the colour space must
  // therefore follow the same has_alpha test.
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = pic->data.data();
  config.output.u.RGBA.stride = static_cast<int>(pic->width * pic->channels);
  config.output.u.RGBA.size = pic->data.size();
  const VP8StatusCode s = WebPDecode(in.data(), in.size(), &config);
  // External memory is left alone by this call, so it can run before the status is checked without
  // losing the pixels.
  WebPFreeDecBuffer(&config.output);
  if (s != VP8_STATUS_OK) return decode_error(s);
  return std::move(*pic);
}

// The libwebp writer callback: 1 continues, 0 stops the encoding. custom_ptr must already hold the
// ByteSink.
int write_to_sink(const std::uint8_t* data, std::size_t size, const WebPPicture* picture) {
  return static_cast<ByteSink*>(picture->custom_ptr)->put(data, size) ? 1 : 0;
}

}  // namespace

base::Result<Picture> decode_webp(Bytes in) {
  QB_TRY(pic, decode_stored(in));
  return upright(std::move(*pic), orientation_of(in));
}

base::Status write_webp_lossless(const std::filesystem::path& file, const Picture& rgba8) {
  QB_TRY_OK(check_picture(rgba8));
  // Recurses once with a converted copy; this ends because to_rgba8 gives four channels of 8 bits.
  if (rgba8.channels != 4 || rgba8.depth != 8) return write_webp_lossless(file, to_rgba8(rgba8));
  const Picture& p = rgba8;
  if (p.width > WEBP_MAX_DIMENSION || p.height > WEBP_MAX_DIMENSION) return encode_error(VP8_ENC_ERROR_BAD_DIMENSION);

  WebPConfig config;
  if (!WebPConfigInit(&config)) return base::err("WebP: the library version does not match");
  config.lossless = 1;
  config.exact = 1;  // keep the colour of fully transparent pixels too
  WebPPicture pic;
  if (!WebPPictureInit(&pic)) return base::err("WebP: the library version does not match");
  // Set before the import, which then fills the ARGB plane that lossless coding works from instead
  // of converting to YUV.
  pic.use_argb = 1;
  pic.width = static_cast<int>(p.width);
  pic.height = static_cast<int>(p.height);
  if (!WebPPictureImportRGBA(&pic, p.data.data(), static_cast<int>(p.width * 4))) {
    WebPPictureFree(&pic);
    return encode_error(pic.error_code);
  }
  base::Status result = write_through_file(file, [&](ByteSink& sink) -> base::Status {
    // The sink exists only inside this callback, so the picture is tied to it here and encoded
    // before the callback returns.
    pic.writer = write_to_sink;
    pic.custom_ptr = &sink;
    if (!WebPEncode(&config, &pic)) return encode_error(pic.error_code);
    return {};
  });
  WebPPictureFree(&pic);
  return result;
}

}  // namespace media
