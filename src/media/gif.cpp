// GIF through giflib: the first image composited on the logical screen, transparency as alpha.
#include <algorithm>
#include <cstring>
#include <string>

#include <gif_lib.h>

#include "media/codecs.h"

namespace media {
namespace {

// giflib calls this whenever it needs input. At the end of the data it hands over fewer bytes than
// asked, down to 0, which giflib takes as a failed read. pos never passes the size, so the
// subtraction cannot wrap.
int read_memory(GifFileType* gif, GifByteType* out, int size) {
  auto* r = static_cast<MemoryReader*>(gif->UserData);
  // A negative size becomes 0 before the cast, which would otherwise turn it into a huge count.
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(size, 0)), r->in.size() - r->pos);
  std::memcpy(out, r->in.data() + r->pos, n);
  r->pos += n;
  return static_cast<int>(n);
}

// GifErrorString gives null for codes it does not know, and a std::string must not be built from
// null.
base::Error gif_error(int code) {
  const char* text = GifErrorString(code);
  return base::err(std::string("GIF: ") + (text ? text : "decoding failed"));
}

struct GifHandle {
  GifFileType* gif = nullptr;
  ~GifHandle() {
    int ignored = 0;
    if (gif) DGifCloseFile(gif, &ignored);
  }
};

// Walks the records up to the first image and returns there. A graphics control extension precedes
// the image it describes, so its transparent index is carried in `transparent` across loop turns.
base::Result<Picture> read_first_image(GifFileType* gif) {
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return gif_error(gif->Error);
    if (type == TERMINATE_RECORD_TYPE) return base::err("GIF: the file holds no image");
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return gif_error(gif->Error);
      // The first byte of an extension block is its length; the payload starts at ext + 1.
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
        GraphicsControlBlock gcb;
        if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
      }
      // The remaining sub-blocks must be read up to the terminator, where ext becomes null, before
      // the next record type can be read.
      while (ext) {
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return gif_error(gif->Error);
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;

    if (DGifGetImageDesc(gif) == GIF_ERROR) return gif_error(gif->Error);
    const GifImageDesc& d = gif->Image;
    if (d.Width <= 0 || d.Height <= 0 || d.Left < 0 || d.Top < 0) return base::err("GIF: invalid image size");
    if (auto s = check_dimensions(static_cast<std::uint64_t>(d.Width), static_cast<std::uint64_t>(d.Height)); !s) {
      return base::err(s.error());
    }
    // The image's own colour table takes precedence over the screen's.
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!map) return base::err("GIF: the image has no colour table");

    // A screen of 0 x 0 is taken as the size of the image.
    const std::uint64_t screen_w = gif->SWidth > 0 ? gif->SWidth : d.Left + d.Width;
    // Each side falls back on its own and includes the offset: 10 rows at Top 5 on a screen of
    // height 0 give 15 rows.
    const std::uint64_t screen_h = gif->SHeight > 0 ? gif->SHeight : d.Top + d.Height;
    QB_TRY(pic, make_picture(screen_w, screen_h, 4, 8));

    std::vector<GifPixelType> line(static_cast<std::size_t>(d.Width));
    // Clips the row just read to the screen. Rows outside it must still be read, since the
    // compressed data can only be decoded in order.
    auto put_row = [&](int row) {
      const std::uint64_t y = std::uint64_t(d.Top) + static_cast<std::uint64_t>(row);
      if (y >= pic->height) return;
      for (int x = 0; x < d.Width; ++x) {
        const std::uint64_t px = std::uint64_t(d.Left) + static_cast<std::uint64_t>(x);
        if (px >= pic->width) break;
        const int index = line[static_cast<std::size_t>(x)];
        // Skipped pixels keep the zeros of make_picture, so they are fully transparent.
        // NO_TRANSPARENT_COLOR is -1 and matches no index.
        if (index == transparent || index >= map->ColorCount) continue;
        std::uint8_t* out = pic->data.data() + (y * pic->width + px) * 4;
        const GifColorType& c = map->Colors[index];
        out[0] = c.Red, out[1] = c.Green, out[2] = c.Blue, out[3] = 255;
      }
    };
    if (d.Interlace) {
      // Interlaced rows arrive in four passes: for a height of 10 they are 0 8, then 4, then 2 6,
      // then 1 3 5 7 9.
      static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int row = kStart[pass]; row < d.Height; row += kStep[pass]) {
          if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) return gif_error(gif->Error);
          put_row(row);
        }
    } else {
      for (int row = 0; row < d.Height; ++row) {
        if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) return gif_error(gif->Error);
        put_row(row);
      }
    }
    return std::move(*pic);
  }
}

}  // namespace

base::Result<Picture> decode_gif(Bytes in) {
  // Declared before the handle so that it is destroyed after it: giflib keeps a pointer to the
  // reader until it is closed.
  MemoryReader reader{in, 0};
  int error = 0;
  GifHandle h;
  h.gif = DGifOpen(&reader, read_memory, &error);
  if (!h.gif) return gif_error(error);
  return read_first_image(h.gif);
}

}  // namespace media
