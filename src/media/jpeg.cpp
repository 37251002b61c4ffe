// JPEG through libjpeg, pictures turned upright by their EXIF orientation. libjpeg reports errors
// by longjmp; every call into it happens in a small guarded function whose locals have no
// destructors, so the jump skips nothing.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "media/codecs.h"

namespace media {
namespace {

// mgr must stay the first member: libjpeg knows only a pointer to it, which the handlers cast back
// to the whole struct.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return. The message is formatted while cinfo is still
// intact, then control goes back to the setjmp of the guarded function now running, which returns
// false.
[[noreturn]] void on_error_exit(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  std::longjmp(e->jump, 1);
}

// Warnings are ignored except a premature end of data: a truncated file is an error, not a
// picture with a grey bottom.
void on_emit_message(j_common_ptr cinfo, int level) {
  // Warnings have a negative level; trace messages start at 0 and are dropped too.
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) on_error_exit(cinfo);
}

// The default handler would print to stderr.
void on_output_message(j_common_ptr) {}

// The standard handlers go in first, since format_message is still used, and three are then
// replaced. This must come before the codec object is created, as creation can already report an
// error.
void install_errors(JpegError& e) {
  jpeg_std_error(&e.mgr);
  e.mgr.error_exit = on_error_exit;
  e.mgr.emit_message = on_emit_message;
  e.mgr.output_message = on_output_message;
  e.message[0] = '\0';
}

// ---- decoding

struct Decoder {
  jpeg_decompress_struct cinfo{};
  JpegError err{};
  bool created = false;
  ~Decoder() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

// A jump target is valid only while the function that called setjmp is running, so each guarded
// function sets its own before its first libjpeg call.
bool read_header_guarded(Decoder& d, Bytes in) {
  if (setjmp(d.err.jump)) return false;
  jpeg_create_decompress(&d.cinfo);
  d.created = true;
  jpeg_mem_src(&d.cinfo, in.data(), static_cast<unsigned long>(in.size()));
  // Must be requested before the header is read, because the segments are saved during that
  // reading.
  jpeg_save_markers(&d.cinfo, JPEG_APP0 + 1, 0xFFFF);  // EXIF, for the orientation
  jpeg_read_header(&d.cinfo, TRUE);
  // The output space has to be set between reading the header and starting. libjpeg converts YCCK
  // to CMYK but neither of them to RGB, so cmyk_to_rgb does the last step.
  switch (d.cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE: d.cinfo.out_color_space = JCS_GRAYSCALE; break;
    case JCS_CMYK:
    case JCS_YCCK: d.cinfo.out_color_space = JCS_CMYK; break;
    default: d.cinfo.out_color_space = JCS_RGB; break;
  }
  return true;
}

bool start_guarded(Decoder& d) {
  if (setjmp(d.err.jump)) return false;
  jpeg_start_decompress(&d.cinfo);
  return true;
}

// `rows` must hold output_height rows of `stride` bytes. jpeg_read_scanlines advances
// output_scanline, which both ends the loop and places the next row.
bool read_rows_guarded(Decoder& d, std::uint8_t* rows, std::size_t stride) {
  if (setjmp(d.err.jump)) return false;
  while (d.cinfo.output_scanline < d.cinfo.output_height) {
    JSAMPROW row = rows + std::size_t{d.cinfo.output_scanline} * stride;
    jpeg_read_scanlines(&d.cinfo, &row, 1);
  }
  jpeg_finish_decompress(&d.cinfo);
  return true;
}

// The orientation of the first EXIF segment; 1 without one.
int orientation_of(const jpeg_decompress_struct& cinfo) {
  static constexpr std::uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
    // Other metadata such as XMP also uses APP1, so the prefix decides; the length test keeps
    // memcmp inside the segment.
    if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 && std::memcmp(m->data, kExif, 6) == 0) {
      return exif_orientation(Bytes(m->data, m->data_length));
    }
  }
  return 1;
}

// Adobe writes CMYK inverted; plain CMYK files are rare enough to take the same path.
void cmyk_to_rgb(const std::vector<std::uint8_t>& cmyk, std::uint8_t* rgb, std::size_t pixels, bool inverted) {
  for (std::size_t i = 0; i < pixels; ++i) {
    unsigned c = cmyk[i * 4], m = cmyk[i * 4 + 1], y = cmyk[i * 4 + 2], k = cmyk[i * 4 + 3];
    // Brings both kinds to the inverted form, where 255 means no ink: a plain c of 55 and k of 127
    // become 200 and 128.
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    // Adding 127 rounds to nearest: 200 and 128 give (25600 + 127) / 255 = 100.
    rgb[i * 3] = static_cast<std::uint8_t>((c * k + 127) / 255);
    rgb[i * 3 + 1] = static_cast<std::uint8_t>((m * k + 127) / 255);
    rgb[i * 3 + 2] = static_cast<std::uint8_t>((y * k + 127) / 255);
  }
}

// ---- encoding

struct SinkDestination {
  // First for the same reason as in JpegError: the callbacks cast cinfo->dest back to this struct.
  jpeg_destination_mgr mgr;
  ByteSink* sink;
  JpegError* err;
  JOCTET buffer[8 * 1024];
};

void dest_init(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<SinkDestination*>(cinfo->dest);
  d->mgr.next_output_byte = d->buffer;
  d->mgr.free_in_buffer = sizeof d->buffer;
}

// Leaves libjpeg the way its own errors do. The guarded function treats any non-zero jump value as
// failure, so only the message tells the two apart.
[[noreturn]] void dest_fail(SinkDestination* d) {
  std::snprintf(d->err->message, sizeof d->err->message, "%s", "the output could not be written");
  std::longjmp(d->err->jump, 2);
}

boolean dest_empty(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<SinkDestination*>(cinfo->dest);
  // libjpeg calls this when the buffer is full and expects all of it to be written, whatever
  // free_in_buffer says.
  if (!d->sink->put(d->buffer, sizeof d->buffer)) dest_fail(d);
  d->mgr.next_output_byte = d->buffer;
  d->mgr.free_in_buffer = sizeof d->buffer;
  return TRUE;
}

// Writes the last, partly filled buffer: with 8000 of 8192 bytes free, 192 go out. It runs from
// jpeg_finish_compress, so a failure here still lands in encode_guarded.
void dest_term(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<SinkDestination*>(cinfo->dest);
  const std::size_t n = sizeof d->buffer - d->mgr.free_in_buffer;
  if (n > 0 && !d->sink->put(d->buffer, n)) dest_fail(d);
}

struct Encoder {
  jpeg_compress_struct cinfo{};
  JpegError err{};
  SinkDestination dest{};
  bool created = false;
  ~Encoder() {
    if (created) jpeg_destroy_compress(&cinfo);
  }
};

bool encode_guarded(Encoder& e, const Picture& rgb8, int quality) {
  if (setjmp(e.err.jump)) return false;
  jpeg_create_compress(&e.cinfo);
  e.created = true;
  // Set only now because jpeg_create_compress clears the struct apart from its error manager and
  // client data.
  e.cinfo.dest = &e.dest.mgr;
  e.dest.mgr.init_destination = dest_init;
  e.dest.mgr.empty_output_buffer = dest_empty;
  e.dest.mgr.term_destination = dest_term;
  e.cinfo.image_width = rgb8.width;
  e.cinfo.image_height = rgb8.height;
  e.cinfo.input_components = 3;
  e.cinfo.in_color_space = JCS_RGB;
  // Needs the input colour space set above, and overwrites quality and sampling, so both are
  // chosen after it.
  jpeg_set_defaults(&e.cinfo);
  // Baseline tables (values capped at 255), Huffman coding, no chroma subsampling.
  jpeg_set_quality(&e.cinfo, quality, TRUE);
  for (int i = 0; i < e.cinfo.num_components; ++i) {
    e.cinfo.comp_info[i].h_samp_factor = 1;
    e.cinfo.comp_info[i].v_samp_factor = 1;
  }
  jpeg_start_compress(&e.cinfo, TRUE);
  const std::size_t stride = std::size_t{rgb8.width} * 3;
  while (e.cinfo.next_scanline < e.cinfo.image_height) {
    // libjpeg's row type is not const, but compression only reads the samples.
    JSAMPROW row = const_cast<JSAMPLE*>(rgb8.data.data() + std::size_t{e.cinfo.next_scanline} * stride);
    jpeg_write_scanlines(&e.cinfo, &row, 1);
  }
  jpeg_finish_compress(&e.cinfo);
  return true;
}

}  // namespace

// Runs in guarded stages so that the vectors are made here, between them, in a frame no jump
// passes over.
base::Result<Picture> decode_jpeg(Bytes in) {
  Decoder d;
  install_errors(d.err);
  d.cinfo.err = &d.err.mgr;
  if (!read_header_guarded(d, in)) return base::err(d.err.message);
  const int orientation = orientation_of(d.cinfo);  // the saved segments go when decoding ends
  // Checked before starting, which is when libjpeg allocates its working buffers for the image.
  QB_TRY_OK(check_dimensions(d.cinfo.image_width, d.cinfo.image_height));
  if (!start_guarded(d)) return base::err(d.err.message);

  const bool cmyk = d.cinfo.out_color_space == JCS_CMYK;
  // CMYK is read with four samples a pixel into `raw` and ends as three; otherwise
  // output_components is 1 for grey or 3 for RGB.
  QB_TRY(pic, make_picture(d.cinfo.output_width, d.cinfo.output_height, cmyk ? 3 : d.cinfo.output_components, 8));
  const std::size_t pixels = std::size_t{pic->width} * pic->height;
  if (cmyk) {
    std::vector<std::uint8_t> raw(pixels * 4);
    if (!read_rows_guarded(d, raw.data(), std::size_t{pic->width} * 4)) return base::err(d.err.message);
    cmyk_to_rgb(raw, pic->data.data(), pixels, d.cinfo.saw_Adobe_marker);
  } else {
    if (!read_rows_guarded(d, pic->data.data(), std::size_t{pic->width} * pic->channels)) return base::err(d.err.message);
  }
  return upright(std::move(*pic), orientation);
}

// The picture must already be 8-bit RGB with data to match, since encode_guarded reads width * 3
// bytes a row; write_jpeg sees to that. A quality of 0 becomes 1, and 150 becomes 100.
base::Status encode_jpeg(ByteSink& out, const Picture& rgb8, int quality) {
  Encoder e;
  install_errors(e.err);
  e.cinfo.err = &e.err.mgr;
  e.dest.sink = &out;
  e.dest.err = &e.err;
  if (!encode_guarded(e, rgb8, std::clamp(quality, 1, 100))) return base::err(e.err.message);
  return {};
}

base::Status write_jpeg(const std::filesystem::path& file, const Picture& rgb8, int quality) {
  QB_TRY_OK(check_picture(rgb8));
  // The converted copy is 8-bit RGB and passes this test, so the call repeats only once.
  if (rgb8.channels != 3 || rgb8.depth != 8) return write_jpeg(file, to_rgb8(rgb8), quality);
  return write_through_file(file, [&](ByteSink& sink) { return encode_jpeg(sink, rgb8, quality); });
}

}  // namespace media
