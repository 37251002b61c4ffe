// qb_iconpack: icon containers from rendered PNGs.
//
//   qb_iconpack ico OUT.ico IN.png...
//   qb_iconpack icns OUT.icns TYPE=IN.png...
//   qb_iconpack embed OUT.cpp OUT.h IN.ico
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/file.h"
#include "icons/icon_pack.h"

namespace {

// Returns the exit code, so that main can report and leave in one statement.
int fail(const std::string& text) {
  std::fprintf(stderr, "qb_iconpack: %s\n", text.c_str());
  return 1;
}

// parse_png sees only the bytes and cannot name the file, so the path is put before its error
// here.
base::Result<iconpack::Png> load_png(const std::string& path) {
  auto bytes = base::read_file(path);
  if (!bytes) return base::err(bytes.error());
  auto png = iconpack::parse_png(std::move(*bytes));
  if (!png) return base::err(path + ": " + png.error());
  return png;
}

constexpr const char* kUsage =
    "usage: ico OUT.ico IN.png... | icns OUT.icns TYPE=IN.png... | embed OUT.cpp OUT.h IN.ico";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return fail(kUsage);
  const std::string mode = argv[1];
  const std::string out = argv[2];
  // The check on argc keeps argv + 3 within the array; with exactly three arguments the list is
  // empty.
  std::vector<std::string> rest(argv + 3, argv + argc);

  if (mode == "ico") {
    std::vector<iconpack::Png> images;
    for (const auto& path : rest) {
      auto png = load_png(path);
      if (!png) return fail(png.error());
      images.push_back(std::move(*png));
    }
    // Entries keep the command line's order. All images are loaded and packed before anything is
    // written, so a bad one leaves OUT as it was.
    auto ico = iconpack::pack_ico(images);
    if (!ico) return fail(ico.error());
    auto s = base::write_file_atomic(out, *ico);
    return s ? 0 : fail(s.error());
  }

  if (mode == "icns") {
    std::vector<std::pair<std::string, iconpack::Png>> elements;
    for (const auto& arg : rest) {
      // Splits at the first "=", so a path may contain one: "T=a=b.png" gives type "T" and path
      // "a=b.png". The type is passed on to pack_icns unchecked.
      const auto eq = arg.find('=');
      if (eq == std::string::npos) return fail("expected TYPE=IN.png, got " + arg);
      auto png = load_png(arg.substr(eq + 1));
      if (!png) return fail(png.error());
      elements.emplace_back(arg.substr(0, eq), std::move(*png));
    }
    auto icns = iconpack::pack_icns(elements);
    if (!icns) return fail(icns.error());
    auto s = base::write_file_atomic(out, *icns);
    return s ? 0 : fail(s.error());
  }

  if (mode == "embed") {
    if (rest.size() != 2) return fail(kUsage);
    auto ico = base::read_file(rest[1]);
    if (!ico) return fail(ico.error());
    const std::filesystem::path header = rest[0];
    auto s = base::write_file_atomic(header, iconpack::emit_header());
    // Runs only if the header was written, so s holds whichever error came first. The source gets
    // the header's bare name: "gen/icon.h" becomes "icon.h".
    if (s) s = base::write_file_atomic(out, iconpack::emit_source(*ico, header.filename().string()));
    return s ? 0 : fail(s.error());
  }

  return fail(kUsage);
}
