// The fixed orders of the lists the pages show. Each comparator answers whether a goes before
// b and is meant for std::stable_sort, so equal elements keep the builder's order.
#pragma once

#include <cstdint>
#include <string>

#include "base/json.h"

namespace state {

using base::Json;

// Bluetooth devices {name, connected}: connected first, then not connected, then the rest.
bool compare_bt_devices(const Json& a, const Json& b);
// Wi-Fi networks: connected first, then known, then the strongest "signal" (an integer; 0 otherwise).
bool compare_wifi_networks(const Json& a, const Json& b);
// Process rows: highest "cpu" (any number) first; rows without one last.
bool compare_process_cpu(const Json& a, const Json& b);
// Process rows: highest "mem" (a non-negative integer) first; rows without one last.
bool compare_process_mem(const Json& a, const Json& b);

struct AppEntry {
  std::string name;
  std::string key;
};
// By name lower-cased with the full Unicode mapping, then byte by byte.
bool compare_app_names(const AppEntry& a, const AppEntry& b);

struct FileEntry {
  std::string name;
  std::string path;
  bool dir = false;
};
struct FileHit {
  std::uint8_t match = 0;  // 0: the name begins with the query, 1: holds it elsewhere
  FileEntry entry;
};
// By match class, then by the name's length in bytes.
bool compare_file_hits(const FileHit& a, const FileHit& b);

}  // namespace state
