#include "state/store.h"

#include <iostream>
#include <system_error>

#include "base/file.h"
#include "state/builtin.h"
#include "state/secrets.h"
#include "state/settings_json.h"

namespace state {
namespace fs = std::filesystem;

namespace {

constexpr const char* kLibraryFile = "library.json";
constexpr const char* kConfigFile = "config.json";

// Temporary files of a save that was cut short ("." + name + ".tmp-...").
void remove_stale_temp_files(const fs::path& dir) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    for (const char* file : {kLibraryFile, kConfigFile}) {
      const std::string prefix = "." + std::string(file) + ".tmp-";
      if (name.rfind(prefix, 0) == 0) {
        std::error_code rm;
        fs::remove(it->path(), rm);
      }
    }
  }
}

enum class Got { kMissing, kText, kUnreadable };

// The file's text; kUnreadable when it is there but cannot be read.
Got read_whole(const fs::path& path, std::string& text) {
  std::error_code ec;
  if (!fs::exists(path, ec) && !ec) return Got::kMissing;
  auto r = base::read_file(path);
  if (!r) return Got::kUnreadable;
  text = std::move(*r);
  return Got::kText;
}

void keep_bad_file(const fs::path& path, const std::string& why) {
  auto kept = base::keep_aside(path);
  if (kept)
    std::cerr << "estado: " << path.filename().string() << " ilegible (" << why << "); guardado como "
              << kept->filename().string() << "\n";
  else
    std::cerr << "estado: " << path.filename().string() << " ilegible (" << why << "); " << kept.error() << "\n";
}

}  // namespace

AppStateData load_state(const fs::path& dir, platform::Files& files) {
  AppStateData data;
  data.dir = dir;
  data.files = &files;
  std::error_code ec;
  fs::create_directories(dir / "library" / "thumbs", ec);
  remove_stale_temp_files(dir);

  std::vector<Item> saved;
  {
    const fs::path path = dir / kLibraryFile;
    std::string text;
    const Got got = read_whole(path, text);
    if (got == Got::kText) {
      auto items = read_library(text);
      if (items)
        saved = std::move(*items);
      else
        keep_bad_file(path, items.error());
    } else if (got == Got::kUnreadable) {
      keep_bad_file(path, "no se puede leer");
    }
  }

  data.library = builtin_wallpapers();
  for (auto& item : saved) {
    if (item.builtin) continue;
    std::error_code exists_ec;
    if (fs::exists(fs::path(item.src), exists_ec)) data.library.push_back(std::move(item));
  }

  bool plain_secret = false;
  {
    const fs::path path = dir / kConfigFile;
    std::string text;
    const Got got = read_whole(path, text);
    if (got == Got::kText) {
      auto read = read_settings(text, files);
      if (read) {
        data.config = std::move(read->config);
        plain_secret = read->plain_secret;
      } else {
        keep_bad_file(path, read.error());
      }
    } else if (got == Got::kUnreadable) {
      keep_bad_file(path, "no se puede leer");
    }
  }

  if (plain_secret) save_state(data);
  return data;
}

void save_state(AppStateData& data) {
  if (auto s = base::write_file_atomic(data.dir / kLibraryFile, serialize_library(data.library)); !s)
    std::cerr << "estado: no pude guardar " << kLibraryFile << ": " << s.error() << "\n";

  if (!data.files) {
    std::cerr << "estado: no pude guardar " << kConfigFile << ": sin protección de claves\n";
    return;
  }
  if (auto s = seal_secrets(data.config, *data.files); !s) {
    std::cerr << "estado: no pude guardar " << kConfigFile << ": " << s.error() << "\n";
    return;
  }
  auto text = serialize_settings_pretty(data.config, *data.files);
  if (!text) {
    std::cerr << "estado: no pude guardar " << kConfigFile << ": " << text.error() << "\n";
    return;
  }
  if (auto s = base::write_file_atomic(data.dir / kConfigFile, *text); !s)
    std::cerr << "estado: no pude guardar " << kConfigFile << ": " << s.error() << "\n";
}

}  // namespace state
