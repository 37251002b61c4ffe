// PNG through libpng, pictures turned upright by the orientation of an eXIf chunk. libpng
// reports errors by longjmp; every call into it happens in a small guarded function whose
// locals have no destructors, so the jump skips nothing.
#include <bit>
#include <cstdio>
#include <cstring>

#include <png.h>

#include "media/codecs.h"

namespace media {
namespace {

// PNG stores 16-bit samples high byte first, while pictures hold them in native order, so both
// reading and writing swap on a little-endian machine.
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// A fixed buffer, so that storing a message during an error allocates nothing.
struct PngMessages {
  char error[256] = {};
};

// libpng requires that this handler never returns. The text is copied before the jump, since the
// caller of the guarded function reads it from `messages` afterwards.
[[noreturn]] void on_error(png_structp png, png_const_charp msg) {
  auto* m = static_cast<PngMessages*>(png_get_error_ptr(png));
  std::snprintf(m->error, sizeof m->error, "%s", msg);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void read_memory(png_structp png, png_bytep out, png_size_t size) {
  auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // Comparing against the bytes left avoids a sum that could wrap. png_error() does not return, so
  // the copy below runs only when all `size` bytes are there.
  if (r->in.size() - r->pos < size) png_error(png, "unexpected end of file");
  std::memcpy(out, r->in.data() + r->pos, size);
  r->pos += size;
}

// libpng keeps the addresses of `messages` and `source`, so a Reader must stay in place while
// `png` lives. The destructor frees the structs on every return from decode_png(), also when only
// `png` was created.
struct Reader {
  PngMessages messages;
  MemoryReader source;
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~Reader() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

bool read_header_guarded(Reader& r) {
  // Each guarded function sets its own jump point, because one left by an earlier call would lead
  // into a frame that has already returned.
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_set_read_fn(r.png, &r.source, read_memory);
  png_set_user_limits(r.png, kMaxSide, kMaxSide);
  png_set_benign_errors(r.png, 1);  // e.g. a bad colour profile: read the pixels anyway
  png_read_info(r.png, r.info);
  const int type = png_get_color_type(r.png, r.info);
  const int depth = png_get_bit_depth(r.png, r.info);
  // These conversions leave 8 or 16-bit samples in one to four channels, the layouts a Picture can
  // hold. A palette image with a tRNS chunk, for example, comes out as 8-bit RGBA.
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r.png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(r.png);
  if (png_get_valid(r.png, r.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(r.png);
  if (depth == 16 && kLittleEndian) png_set_swap(r.png);
  png_set_interlace_handling(r.png);
  // From here on libpng's getters describe the converted rows, and decode_png() sizes the picture
  // by them. Conversions requested later would not be counted.
  png_read_update_info(r.png, r.info);
  return true;
}

bool read_rows_guarded(Reader& r, png_bytep* rows) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_read_image(r.png, rows);
  png_read_end(r.png, nullptr);
  return true;
}

// The orientation in an eXIf chunk before the pixels; 1 without one.
int orientation_of(const Reader& r) {
  png_uint_32 size = 0;
  png_bytep exif = nullptr;
  // The bytes belong to `info`, so they are parsed while the Reader still exists.
  if (!png_get_eXIf_1(r.png, r.info, &size, &exif) || !exif) return 1;
  return exif_orientation(Bytes(exif, size));
}

void write_sink(png_structp png, png_bytep data, png_size_t size) {
  // A failed put() becomes a libpng error, which jumps back into write_guarded() and ends the
  // encoding.
  if (!static_cast<ByteSink*>(png_get_io_ptr(png))->put(data, size)) png_error(png, "the output could not be written");
}

void flush_sink(png_structp) {}

struct Writer {
  PngMessages messages;
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~Writer() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  }
};

bool write_guarded(Writer& w, ByteSink& out, const Picture& p, png_bytep* rows) {
  if (setjmp(png_jmpbuf(w.png))) return false;
  png_set_write_fn(w.png, &out, write_sink, flush_sink);
  // Indexed by channels - 1, which check_picture() in encode_png() has kept within 0 to 3.
  static constexpr int kTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                   PNG_COLOR_TYPE_RGB_ALPHA};
  png_set_IHDR(w.png, w.info, p.width, p.height, p.depth, kTypes[p.channels - 1], PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(w.png, w.info);
  if (p.depth == 16 && kLittleEndian) png_set_swap(w.png);
  png_write_image(w.png, rows);
  png_write_end(w.png, nullptr);
  return true;
}

// The pointers lead into `data`, which must not be reallocated while they are in use. The cast is
// there because libpng takes mutable rows even for writing; only decode_png() has them written to.
std::vector<png_bytep> row_pointers(const std::uint8_t* data, const Picture& p) {
  std::vector<png_bytep> rows(p.height);
  const std::size_t stride = std::size_t{p.width} * p.bytes_per_pixel();
  for (std::uint32_t y = 0; y < p.height; ++y) rows[y] = const_cast<png_bytep>(data + y * stride);
  return rows;
}

}  // namespace

bool is_png_signature(Bytes in) { return in.size() >= 8 && png_sig_cmp(in.data(), 0, 8) == 0; }

base::Result<Picture> decode_png(Bytes in) {
  if (!is_png_signature(in)) return base::err("not a PNG file: the signature is missing");
  Reader r;
  r.source.in = in;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r.messages, on_error, on_warning);
  if (r.png) r.info = png_create_info_struct(r.png);
  if (!r.png || !r.info) return base::err("out of memory");
  if (!read_header_guarded(r)) return base::err(r.messages.error);

  const png_uint_32 width = png_get_image_width(r.png, r.info);
  const png_uint_32 height = png_get_image_height(r.png, r.info);
  QB_TRY(pic, make_picture(width, height, png_get_channels(r.png, r.info), png_get_bit_depth(r.png, r.info)));
  // libpng writes this many bytes through each row pointer, so a mismatch with the picture's
  // stride would run over a row's end.
  if (png_get_rowbytes(r.png, r.info) != std::size_t{pic->width} * pic->bytes_per_pixel()) {
    return base::err("unsupported PNG layout");
  }
  // Built out here because a vector has a destructor, which a jump out of the guarded function
  // must not skip.
  std::vector<png_bytep> rows = row_pointers(pic->data.data(), *pic);
  if (!read_rows_guarded(r, rows.data())) return base::err(r.messages.error);
  return upright(std::move(*pic), orientation_of(r));
}

base::Status encode_png(ByteSink& out, const Picture& p) {
  QB_TRY_OK(check_picture(p));
  Writer w;
  w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w.messages, on_error, on_warning);
  if (w.png) w.info = png_create_info_struct(w.png);
  if (!w.png || !w.info) return base::err("out of memory");
  std::vector<png_bytep> rows = row_pointers(p.data.data(), p);
  if (!write_guarded(w, out, p, rows.data())) return base::err(w.messages.error);
  return {};
}

base::Status write_png(const std::filesystem::path& file, const Picture& p) {
  // Tested before the file is involved, so a malformed picture fails without write_through_file()
  // being called.
  QB_TRY_OK(check_picture(p));
  return write_through_file(file, [&](ByteSink& sink) { return encode_png(sink, p); });
}

base::Result<std::vector<std::uint8_t>> encode_png_bytes(const Picture& p) {
  VectorSink sink;
  QB_TRY_OK(encode_png(sink, p));
  // A member is not moved implicitly on return, so without std::move the encoded bytes would be
  // copied.
  return std::move(sink.bytes);
}

}  // namespace media
