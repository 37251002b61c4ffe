// TIFF through libtiff. Plain 8 and 16-bit grey and RGB images are read line by line and keep
// their depth; every other kind goes through libtiff's RGBA reader as 8-bit. Either is read as
// stored and then turned upright by the file's orientation.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include <tiffio.h>

#include "media/codecs.h"
#include "media/tiff_library.h"

namespace media {
namespace {

// Serves both as libtiff's file handle and as the error handler's user data, so it must outlive
// the open TIFF.
struct MemoryFile {
  Bytes in;
  toff_t pos = 0;
  std::string error;
};

tmsize_t read_proc(thandle_t h, void* out, tmsize_t size) {
  auto* f = static_cast<MemoryFile*>(h);
  // A seek may leave the position past the end. Testing that first keeps the subtraction below
  // from wrapping, and the read reports no bytes.
  if (size <= 0 || f->pos >= f->in.size()) return 0;
  const std::size_t n = std::min(static_cast<std::size_t>(size), static_cast<std::size_t>(f->in.size() - f->pos));
  std::memcpy(out, f->in.data() + f->pos, n);
  f->pos += n;
  return static_cast<tmsize_t>(n);
}

// The file is opened for reading only, so a write accepts nothing.
tmsize_t write_proc(thandle_t, void*, tmsize_t) { return 0; }

toff_t seek_proc(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<MemoryFile*>(h);
  toff_t base = 0;
  if (whence == SEEK_CUR) base = f->pos;
  else if (whence == SEEK_END) base = f->in.size();
  // toff_t is unsigned, so an offset of -4 arrives as a huge number. The sum wraps back to the
  // intended place: from 100 it gives 96.
  f->pos = base + off;
  return f->pos;
}

// Nothing to release, as the bytes belong to the caller of decode_tiff().
int close_proc(thandle_t) { return 0; }
toff_t size_proc(thandle_t h) { return static_cast<MemoryFile*>(h)->in.size(); }

// Lets libtiff read straight from the caller's bytes instead of copying through read_proc(). The
// cast only satisfies the interface, and unmapping has nothing to undo.
int map_proc(thandle_t h, void** base, toff_t* size) {
  auto* f = static_cast<MemoryFile*>(h);
  *base = const_cast<std::uint8_t*>(f->in.data());
  *size = f->in.size();
  return 1;
}

void unmap_proc(thandle_t, void*, toff_t) {}

int on_error(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  auto* f = static_cast<MemoryFile*>(user);
  // Keeps the first message, since later ones may only be consequences of it.
  if (f->error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    f->error = module && *module ? std::string(module) + ": " + text : std::string(text);
  }
  // A nonzero result tells libtiff the error is dealt with, so its global handler is not called as
  // well.
  return 1;
}

int on_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

base::Error tiff_error(const MemoryFile& f, const char* fallback) {
  return base::err("TIFF: " + (f.error.empty() ? std::string(fallback) : f.error));
}

// Straight alpha from premultiplied samples.
template <class T>
void unpremultiply(T* s, std::size_t pixels, int channels, unsigned max) {
  for (std::size_t i = 0; i < pixels; ++i, s += channels) {
    const unsigned a = s[channels - 1];
    // Zero alpha cannot be divided by, and full alpha would leave the colours as they are.
    if (a == 0 || a == max) continue;
    // Adding a / 2 rounds to nearest: 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128. At 16
    // bits the largest sum is 65535 * 65535 + 32767, which still fits 32 unsigned bits. A colour
    // above its alpha is capped at `max`.
    for (int c = 0; c < channels - 1; ++c) s[c] = static_cast<T>(std::min<unsigned>(max, (s[c] * max + a / 2) / a));
  }
}

void unpremultiply(Picture& p) {
  const std::size_t n = std::size_t{p.width} * p.height;
  if (p.depth == 16) unpremultiply(reinterpret_cast<std::uint16_t*>(p.data.data()), n, p.channels, 65535);
  else unpremultiply(p.data.data(), n, p.channels, 255);
}

// A plain TIFFGetField() leaves its target alone when the tag is absent, so these values then
// stand. A missing width or height stays 0 and is refused by check_dimensions().
struct Layout {
  std::uint32_t width = 0, height = 0;
  std::uint16_t spp = 1, bits = 1, photometric = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG;
  std::uint16_t format = SAMPLEFORMAT_UINT, orientation = ORIENTATION_TOPLEFT;
  std::uint16_t extra_count = 0;
  std::uint16_t extra_type = EXTRASAMPLE_UNSPECIFIED;
};

Layout read_layout(const TiffLibrary& t, TIFF* tif) {
  Layout l;
  t.TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width);
  t.TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height);
  t.TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.spp);
  t.TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bits);
  t.TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric);
  t.TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
  t.TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l.format);
  t.TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &l.orientation);
  std::uint16_t* types = nullptr;
  // The array belongs to libtiff, so its first entry is copied out and the pointer is not kept.
  if (t.TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &l.extra_count, &types) && l.extra_count > 0 && types) {
    l.extra_type = types[0];
  }
  return l;
}

// Grey, grey + alpha, RGB or RGBA in one plane, 8 or 16 unsigned bits, in strips.
bool plain_layout(const TiffLibrary& t, TIFF* tif, const Layout& l) {
  if (t.TIFFIsTiled(tif) || l.planar != PLANARCONFIG_CONTIG || l.format != SAMPLEFORMAT_UINT) return false;
  if (l.bits != 8 && l.bits != 16) return false;
  // Other photometric kinds, such as palettes or grey with white as zero, count 0 colours and go
  // to the RGBA reader.
  const int colours = l.photometric == PHOTOMETRIC_RGB ? 3 : l.photometric == PHOTOMETRIC_MINISBLACK ? 1 : 0;
  if (colours == 0) return false;
  // RGB with 4 samples is plain if exactly one is declared extra; with 5 it is not.
  return l.spp == colours || (l.spp == colours + 1 && l.extra_count == 1);
}

base::Result<Picture> read_plain(const TiffLibrary& t, TIFF* tif, const Layout& l, const MemoryFile& f) {
  QB_TRY(pic, make_picture(l.width, l.height, l.spp, l.bits));
  const std::size_t stride = std::size_t{pic->width} * pic->bytes_per_pixel();
  // TIFFReadScanline() writes a whole line of libtiff's own size, so a longer one would run past
  // the row.
  if (static_cast<std::size_t>(t.TIFFScanlineSize(tif)) != stride) return tiff_error(f, "unexpected line size");
  // Lines are read in rising order because compressed strips decode sequentially.
  for (std::uint32_t y = 0; y < l.height; ++y) {
    if (t.TIFFReadScanline(tif, pic->data.data() + y * stride, y, 0) < 0) return tiff_error(f, "cannot read a line");
  }
  // Only associated alpha is premultiplied; any other extra sample is kept as stored.
  if (l.extra_count == 1 && l.extra_type == EXTRASAMPLE_ASSOCALPHA) unpremultiply(*pic);
  return std::move(*pic);
}

base::Result<Picture> read_rgba(const TiffLibrary& t, TIFF* tif, const Layout& l, const MemoryFile& f) {
  char reason[1024] = {};
  // Asked first because it explains in `reason` why libtiff cannot convert this kind of image.
  if (!t.TIFFRGBAImageOK(tif, reason)) return base::err(std::string("TIFF: ") + reason);
  QB_TRY_OK(check_dimensions(l.width, l.height));
  std::vector<std::uint32_t> raster(std::size_t{l.width} * l.height);
  TIFFRGBAImage image;
  if (!t.TIFFRGBAImageBegin(&image, tif, 1, reason)) return base::err(std::string("TIFF: ") + reason);
  // The rows as stored, top first: the reader's own turning handles only flips (orientations 5
  // to 8 would come out mirrored instead of transposed), so upright() does it all.
  image.orientation = ORIENTATION_TOPLEFT;
  image.req_orientation = ORIENTATION_TOPLEFT;
  const bool read = t.TIFFRGBAImageGet(&image, raster.data(), l.width, l.height);
  // Released before the outcome is looked at, so a failed read frees it too.
  t.TIFFRGBAImageEnd(&image);
  if (!read) return tiff_error(f, "cannot read the image");
  // Without extra samples the raster's alpha is dropped and the picture gets three channels.
  const bool alpha = l.extra_count > 0;
  QB_TRY(pic, make_picture(l.width, l.height, alpha ? 4 : 3, 8));
  std::uint8_t* out = pic->data.data();
  // Each raster entry packs four samples in one integer; the TIFFGet macros take them out by
  // shifting, whatever the machine's byte order.
  for (const std::uint32_t px : raster) {
    *out++ = static_cast<std::uint8_t>(TIFFGetR(px));
    *out++ = static_cast<std::uint8_t>(TIFFGetG(px));
    *out++ = static_cast<std::uint8_t>(TIFFGetB(px));
    if (alpha) *out++ = static_cast<std::uint8_t>(TIFFGetA(px));
  }
  if (alpha) unpremultiply(*pic);  // the RGBA reader gives premultiplied colours
  return std::move(*pic);
}

}  // namespace

base::Result<Picture> decode_tiff(Bytes in) {
  QB_TRY(lib, tiff_library());
  const TiffLibrary& t = **lib;
  MemoryFile f{in, 0, {}};
  TIFFOpenOptions* options = t.TIFFOpenOptionsAlloc();
  if (!options) return base::err("TIFF: out of memory");
  t.TIFFOpenOptionsSetErrorHandlerExtR(options, on_error, &f);
  t.TIFFOpenOptionsSetWarningHandlerExtR(options, on_warning, &f);
  // Caps a single allocation by libtiff at 1 GiB, so a file's claimed sizes cannot demand more at
  // once.
  t.TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t{1} << 30);
  TIFF* tif = t.TIFFClientOpenExt("image", "r", &f, read_proc, write_proc, seek_proc, close_proc, size_proc, map_proc,
                                unmap_proc, options);
  // libtiff has taken over the settings by now, so the options are freed here whether or not the
  // open succeeded.
  t.TIFFOpenOptionsFree(options);
  if (!tif) return tiff_error(f, "not a TIFF file");

  const Layout l = read_layout(t, tif);
  // The starting error is a placeholder that one of the three branches replaces. Collecting the
  // result here, instead of returning from a branch, lets every outcome reach TIFFClose().
  base::Result<Picture> out = base::err("");
  if (auto s = check_dimensions(l.width, l.height); !s) out = base::err(s.error());
  else if (plain_layout(t, tif, l)) out = read_plain(t, tif, l, f);
  else out = read_rgba(t, tif, l, f);
  t.TIFFClose(tif);
  if (!out) return out;
  // TIFF and EXIF number the orientations alike, 1 to 8, so the tag goes to upright() directly,
  // which leaves the picture as it is for values outside 2 to 8.
  return upright(std::move(*out), l.orientation);
}

}  // namespace media
