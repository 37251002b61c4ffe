/*
 * Reads, writes, lists and deletes registry keys and values. Calls that need a key handle open it
 * afresh and close it on return, so no state is kept between calls. decode and encode turn raw
 * bytes into typed values and back, and they have to agree on the layout of each type. Single
 * reads and changes report a failure with the path that where builds, while the listings just
 * return what they have gathered so far.
 */
#include "platform/win32/win_registry.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "platform/win32/text.h"

namespace win32 {
namespace {

using platform::Hive;
using platform::RegType;
using platform::RegValue;

HKEY root(Hive h) {
  switch (h) {
    case Hive::kCurrentUser: return HKEY_CURRENT_USER;
    case Hive::kLocalMachine: return HKEY_LOCAL_MACHINE;
    case Hive::kClassesRoot: return HKEY_CLASSES_ROOT;
  }
  return HKEY_CURRENT_USER;
}

class Key {
 public:
  ~Key() {
    if (h_) RegCloseKey(h_);
  }
  HKEY get() const { return h_; }
  // For one open per Key only: a second would overwrite the first handle, and that one would never
  // be closed.
  HKEY* put() { return &h_; }

 private:
  HKEY h_ = nullptr;
};

LSTATUS open(Hive hive, const std::string& key, REGSAM access, Key& out) {
  return RegOpenKeyExW(root(hive), wide(key).c_str(), 0, access, out.put());
}

// For a, 0, b, 0, 0 the loop takes a at 0 and b at 2, then finds an empty string at 4 and stops. A
// list without its final terminators is read to the end of the data.
std::vector<std::string> split_multi(const std::wstring& w) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < w.size()) {
    const std::size_t end = w.find(L'\0', start);
    const std::size_t stop = end == std::wstring::npos ? w.size() : end;
    if (stop == start) break;  // the empty string that ends the list
    out.push_back(narrow(std::wstring_view(w).substr(start, stop - start)));
    start = stop + 1;
  }
  return out;
}

// The value from its type and raw bytes; nothing for a type we do not read.
std::optional<RegValue> decode(DWORD type, const std::vector<BYTE>& data) {
  // The registry keeps strings with or without a terminator, so trailing ones are cut. An odd last
  // byte is dropped by the division.
  const auto text = [&] {
    std::wstring w(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
    while (!w.empty() && w.back() == L'\0') w.pop_back();
    return w;
  };
  switch (type) {
    case REG_SZ: return RegValue::sz(narrow(text()));
    case REG_EXPAND_SZ: return RegValue{RegType::kExpandSz, narrow(text())};
    case REG_DWORD: {
      // Data shorter than the type leaves the upper bytes 0: the bytes 34 12 give 0x1234.
      std::uint32_t v = 0;
      std::memcpy(&v, data.data(), std::min<std::size_t>(4, data.size()));
      return RegValue::dword(v);
    }
    case REG_QWORD: {
      std::uint64_t v = 0;
      std::memcpy(&v, data.data(), std::min<std::size_t>(8, data.size()));
      return RegValue::qword(v);
    }
    case REG_BINARY: return RegValue::binary(std::vector<std::uint8_t>(data.begin(), data.end()));
    case REG_MULTI_SZ: {
      std::wstring w(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
      return RegValue{RegType::kMultiSz, split_multi(w)};
    }
    default: return std::nullopt;
  }
}

// The layout follows the alternative held in data, not v.type, so the two have to match when
// set_value writes both.
std::vector<BYTE> encode(const RegValue& v) {
  std::vector<BYTE> out;
  const auto put_wide = [&](const std::wstring& w) {
    const auto* p = reinterpret_cast<const BYTE*>(w.c_str());
    // The terminator is part of the stored size: the text ab takes 6 bytes.
    out.insert(out.end(), p, p + (w.size() + 1) * sizeof(wchar_t));
  };
  if (const auto* s = std::get_if<std::string>(&v.data)) put_wide(wide(*s));
  else if (const auto* d = std::get_if<std::uint32_t>(&v.data)) {
    const auto* p = reinterpret_cast<const BYTE*>(d);
    out.assign(p, p + 4);
  } else if (const auto* q = std::get_if<std::uint64_t>(&v.data)) {
    const auto* p = reinterpret_cast<const BYTE*>(q);
    out.assign(p, p + 8);
  } else if (const auto* b = std::get_if<std::vector<std::uint8_t>>(&v.data)) out.assign(b->begin(), b->end());
  else if (const auto* m = std::get_if<std::vector<std::string>>(&v.data)) {
    for (const auto& item : *m) put_wide(wide(item));
    // One more wide zero ends the list, each item having brought its own.
    out.push_back(0);
    out.push_back(0);
  }
  return out;
}

std::string where(Hive hive, const std::string& key, const std::string* name = nullptr) {
  std::string s = (hive == Hive::kCurrentUser ? "HKCU\\" : hive == Hive::kLocalMachine ? "HKLM\\" : "HKCR\\") + key;
  if (name) s += " value \"" + *name + "\"";
  return s;
}

}  // namespace

bool WinRegistry::key_exists(Hive hive, const std::string& key) {
  Key k;
  return open(hive, key, KEY_READ, k) == ERROR_SUCCESS;
}

base::Result<RegValue> WinRegistry::get_value(Hive hive, const std::string& key, const std::string& name) {
  Key k;
  if (LSTATUS s = open(hive, key, KEY_QUERY_VALUE, k); s != ERROR_SUCCESS) return base::err(error_text(where(hive, key), s));
  const std::wstring n = wide(name);
  for (;;) {
    // The first query asks for the size, the second for the bytes. Another process may change the
    // value in between, hence the loop; both calls fill type, so the later one counts.
    DWORD type = 0, size = 0;
    LSTATUS s = RegQueryValueExW(k.get(), n.c_str(), nullptr, &type, nullptr, &size);
    if (s != ERROR_SUCCESS) return base::err(error_text(where(hive, key, &name), s));
    std::vector<BYTE> data(size);
    s = RegQueryValueExW(k.get(), n.c_str(), nullptr, &type, data.data(), &size);
    if (s == ERROR_MORE_DATA) continue;  // it grew in between
    if (s != ERROR_SUCCESS) return base::err(error_text(where(hive, key, &name), s));
    // The value may also have shrunk, so only the bytes delivered are kept.
    data.resize(size);
    auto v = decode(type, data);
    if (!v) return base::err(where(hive, key, &name) + ": a value of type " + std::to_string(type) + " is not read");
    return *v;
  }
}

base::Status WinRegistry::set_value(Hive hive, const std::string& key, const std::string& name, const RegValue& value) {
  Key k;
  // Creates the key and any missing parents, or opens the one that is there.
  LSTATUS s = RegCreateKeyExW(root(hive), wide(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, k.put(), nullptr);
  if (s != ERROR_SUCCESS) return base::err(error_text(where(hive, key), s));
  const auto data = encode(value);
  s = RegSetValueExW(k.get(), wide(name).c_str(), 0, static_cast<DWORD>(value.type), data.data(),
                     static_cast<DWORD>(data.size()));
  if (s != ERROR_SUCCESS) return base::err(error_text(where(hive, key, &name), s));
  return {};
}

base::Status WinRegistry::delete_value(Hive hive, const std::string& key, const std::string& name) {
  Key k;
  if (LSTATUS s = open(hive, key, KEY_SET_VALUE, k); s != ERROR_SUCCESS) return base::err(error_text(where(hive, key), s));
  if (LSTATUS s = RegDeleteValueW(k.get(), wide(name).c_str()); s != ERROR_SUCCESS)
    return base::err(error_text(where(hive, key, &name), s));
  return {};
}

// A key that does not exist is an error here, not a success.
base::Status WinRegistry::delete_tree(Hive hive, const std::string& key) {
  // RegDeleteTreeW with a subkey removes the subkey itself too.
  if (LSTATUS s = RegDeleteTreeW(root(hive), wide(key).c_str()); s != ERROR_SUCCESS)
    return base::err(error_text(where(hive, key), s));
  return {};
}

std::vector<std::string> WinRegistry::enum_keys(Hive hive, const std::string& key) {
  std::vector<std::string> out;
  Key k;
  if (open(hive, key, KEY_ENUMERATE_SUB_KEYS, k) != ERROR_SUCCESS) return out;
  wchar_t name[256];  // key names are at most 255 characters
  for (DWORD i = 0;; ++i) {
    // Set anew on each pass, as the call replaces the room with the name's length.
    DWORD len = 256;
    if (RegEnumKeyExW(k.get(), i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    out.push_back(narrow(std::wstring_view(name, len)));
  }
  return out;
}

std::vector<std::pair<std::string, RegValue>> WinRegistry::enum_values(Hive hive, const std::string& key) {
  std::vector<std::pair<std::string, RegValue>> out;
  Key k;
  if (open(hive, key, KEY_QUERY_VALUE, k) != ERROR_SUCCESS) return out;
  DWORD max_name = 0, max_data = 0;
  if (RegQueryInfoKeyW(k.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &max_name, &max_data,
                       nullptr, nullptr) != ERROR_SUCCESS)
    return out;
  // The measured length leaves out the terminator, which the call needs room for; data sizes are
  // in bytes.
  std::wstring name(max_name + 1, L'\0');
  std::vector<BYTE> data(max_data);
  for (DWORD i = 0;; ++i) {
    DWORD name_len = static_cast<DWORD>(name.size()), size = static_cast<DWORD>(data.size()), type = 0;
    const LSTATUS s = RegEnumValueW(k.get(), i, name.data(), &name_len, nullptr, &type, data.data(), &size);
    if (s == ERROR_MORE_DATA) {  // a value grew since the key was measured: measure again
      name.resize(name.size() * 2 + 256);
      // With 10 bytes of room and a value of 100, the larger of 20 and 100 is taken.
      data.resize(std::max<std::size_t>(data.size() * 2, size));
      // Repeats the same index: for an i of 0 the unsigned value wraps, and the loop's ++i brings
      // it back to 0.
      --i;
      continue;
    }
    if (s != ERROR_SUCCESS) break;
    // size is now the length delivered, while data keeps its full room for the next value.
    if (auto v = decode(type, std::vector<BYTE>(data.begin(), data.begin() + size)))
      out.emplace_back(narrow(std::wstring_view(name.data(), name_len)), std::move(*v));
  }
  return out;
}

}  // namespace win32
