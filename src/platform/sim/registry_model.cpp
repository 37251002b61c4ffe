/*
 * Keeps a two-hive registry tree in memory and mirrors it to one JSON file. Reads go through find,
 * which walks the tree by lower-cased names; writes that may add a key go through make, which
 * creates what is missing on the way. A change copies the tree, edits the original in place and
 * ends in commit, which saves it or puts the copy back. HKEY_CLASSES_ROOT has no tree of its own:
 * resolve turns it into a path under one of the two hives before the walk.
 */
#include "platform/sim/registry_model.h"

#include <cctype>

#include "base/file.h"
#include "base/hex.h"

namespace sim {
using platform::Hive;
using platform::RegType;
using platform::RegValue;

// Builds the map key for key and value names. In the default C locale the bytes of accented UTF-8
// letters stay as they are, so names that differ only in the case of such a letter are different
// names. The cast is needed because tolower is undefined for negative values.
std::string ascii_lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// An empty path gives an empty list, meaning the hive itself. One trailing backslash is dropped,
// so "Software\Microsoft\" gives two parts, while a leading or doubled one leaves an empty part
// and fails, as does a lone backslash. The limit of 255 counts bytes.
base::Result<std::vector<std::string>> split_key_path(const std::string& key) {
  std::vector<std::string> parts;
  if (key.empty()) return parts;
  std::string k = key;
  if (k.back() == '\\') k.pop_back();
  std::size_t start = 0;
  while (true) {
    const auto pos = k.find('\\', start);
    std::string part = k.substr(start, pos == std::string::npos ? std::string::npos : pos - start);
    if (part.empty() || part.size() > 255) return base::err("invalid key name `" + key + "`");
    parts.push_back(std::move(part));
    if (pos == std::string::npos) break;
    start = pos + 1;
  }
  return parts;
}

const char* reg_type_name(RegType t) {
  switch (t) {
    case RegType::kSz: return "REG_SZ";
    case RegType::kExpandSz: return "REG_EXPAND_SZ";
    case RegType::kBinary: return "REG_BINARY";
    case RegType::kDword: return "REG_DWORD";
    case RegType::kMultiSz: return "REG_MULTI_SZ";
    case RegType::kQword: return "REG_QWORD";
  }
  return "REG_NONE";
}

// Compares with what reg_type_name returns, ignoring case, so the two functions cannot disagree on
// spelling. REG_NONE, the fallback of reg_type_name, is not in the list and gives an error.
base::Result<RegType> reg_type_from_name(std::string_view name) {
  for (auto t : {RegType::kSz, RegType::kExpandSz, RegType::kBinary, RegType::kDword, RegType::kMultiSz, RegType::kQword})
    if (ascii_lower(std::string(name)) == ascii_lower(reg_type_name(t))) return t;
  return base::err("unsupported registry type `" + std::string(name) + "`");
}

bool reg_value_consistent(const RegValue& v) {
  switch (v.type) {
    case RegType::kSz:
    case RegType::kExpandSz: return std::holds_alternative<std::string>(v.data);
    case RegType::kDword: return std::holds_alternative<std::uint32_t>(v.data);
    case RegType::kQword: return std::holds_alternative<std::uint64_t>(v.data);
    case RegType::kBinary: return std::holds_alternative<std::vector<std::uint8_t>>(v.data);
    case RegType::kMultiSz: return std::holds_alternative<std::vector<std::string>>(v.data);
  }
  return false;
}

base::Json reg_value_json(const RegValue& v) {
  base::Json j{{"type", reg_type_name(v.type)}};
  std::visit(
      [&](const auto& d) {
        using T = std::decay_t<decltype(d)>;
        // Bytes go out as one hex string, the form reg_value_from_json reads back; a plain
        // assignment would write an array of numbers.
        if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
          j["data"] = base::to_hex(d);
        } else {
          j["data"] = d;
        }
      },
      v.data);
  return j;
}

base::Result<RegValue> reg_value_from_json(const base::Json& j) {
  if (!j.is_object() || !j.contains("type") || !j["type"].is_string() || !j.contains("data"))
    return base::err("a registry value needs `type` and `data`");
  QB_TRY(type, reg_type_from_name(j["type"].get<std::string>()));
  const auto& d = j["data"];
  RegValue v;
  v.type = *type;
  switch (*type) {
    case RegType::kSz:
    case RegType::kExpandSz:
      if (!d.is_string()) return base::err("string data expected");
      v.data = d.get<std::string>();
      break;
    case RegType::kDword:
      if (!d.is_number_integer() || d.get<long long>() < 0 || d.get<long long>() > 0xFFFFFFFFLL)
        return base::err("REG_DWORD data must be an integer from 0 to 4294967295");
      v.data = static_cast<std::uint32_t>(d.get<long long>());
      break;
    case RegType::kQword:
      if (d.is_number_unsigned())
        v.data = d.get<std::uint64_t>();
      else if (d.is_number_integer() && d.get<long long>() >= 0)
        v.data = static_cast<std::uint64_t>(d.get<long long>());
      else
        return base::err("REG_QWORD data must be a non-negative integer");
      break;
    case RegType::kBinary: {
      if (!d.is_string()) return base::err("REG_BINARY data must be a hex string");
      const auto& s = d.get_ref<const std::string&>();
      if (s.size() % 2) return base::err("REG_BINARY data must have an even number of hex digits");
      std::vector<std::uint8_t> bytes;
      // Two digits make a byte, high half first: "1F" gives 1 * 16 + 15 = 31. The even length
      // tested above keeps s[i + 1] in range, and an empty string gives no bytes.
      for (std::size_t i = 0; i < s.size(); i += 2) {
        auto digit = [](char c) -> int {
          if (c >= '0' && c <= '9') return c - '0';
          c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          if (c >= 'a' && c <= 'f') return c - 'a' + 10;
          return -1;
        };
        const int hi = digit(s[i]), lo = digit(s[i + 1]);
        if (hi < 0 || lo < 0) return base::err("REG_BINARY data must be a hex string");
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
      }
      v.data = std::move(bytes);
      break;
    }
    case RegType::kMultiSz: {
      if (!d.is_array()) return base::err("REG_MULTI_SZ data must be an array of strings");
      std::vector<std::string> items;
      for (const auto& e : d) {
        if (!e.is_string()) return base::err("REG_MULTI_SZ data must be an array of strings");
        items.push_back(e.get<std::string>());
      }
      v.data = std::move(items);
      break;
    }
  }
  return v;
}

RegistryModel::RegistryModel(std::filesystem::path file) : file_(std::move(file)) {}

// Any hive but HKCU lands on HKLM, so HKEY_CLASSES_ROOT must go through resolve first.
RegistryModel::Key& RegistryModel::root(Hive hive) { return hive == Hive::kCurrentUser ? tree_.hkcu : tree_.hklm; }
const RegistryModel::Key& RegistryModel::root(Hive hive) const {
  return hive == Hive::kCurrentUser ? tree_.hkcu : tree_.hklm;
}

// Picks one hive for the whole key and does not merge: once the user has the key, values that
// exist only in the machine's copy are not seen through it. A key found in neither goes to HKLM,
// so make creates it there. The call to find passes HKCU, which ends the recursion between the
// two.
std::pair<Hive, std::string> RegistryModel::resolve(Hive hive, const std::string& key) const {
  if (hive != Hive::kClassesRoot) return {hive, key};
  std::string classes = "Software\\Classes";
  if (!key.empty()) classes += "\\" + key;
  return {find(Hive::kCurrentUser, classes) ? Hive::kCurrentUser : Hive::kLocalMachine, classes};
}

const RegistryModel::Key* RegistryModel::find(Hive hive, const std::string& key) const {
  if (hive == Hive::kClassesRoot) {
    const auto [h, k] = resolve(hive, key);
    return find(h, k);
  }
  auto parts = split_key_path(key);
  if (!parts) return nullptr;
  const Key* k = &root(hive);
  for (const auto& p : *parts) {
    auto it = k->keys.find(ascii_lower(p));
    if (it == k->keys.end()) return nullptr;
    k = &it->second;
  }
  return k;
}

// The path is split before the tree is touched, so a bad path creates nothing. The pointer leads
// into tree_ and holds until that key is erased or the tree is replaced, as commit does after a
// failed save.
base::Result<RegistryModel::Key*> RegistryModel::make(Hive hive, const std::string& key) {
  if (hive == Hive::kClassesRoot) {
    const auto [h, k] = resolve(hive, key);
    return make(h, k);
  }
  QB_TRY(parts, split_key_path(key));
  Key* k = &root(hive);
  for (const auto& p : *parts) {
    auto [it, added] = k->keys.try_emplace(ascii_lower(p));
    if (added) it->second.name = p;
    k = &it->second;
  }
  return k;
}

bool RegistryModel::key_exists(Hive hive, const std::string& key) const { return find(hive, key) != nullptr; }

base::Result<RegValue> RegistryModel::get_value(Hive hive, const std::string& key, const std::string& name) const {
  const Key* k = find(hive, key);
  if (!k) return base::err("registry key not found: " + key);
  auto it = k->values.find(ascii_lower(name));
  if (it == k->values.end()) return base::err("registry value not found: " + key + "\\" + name);
  return it->second.second;
}

// Names come in the order of their lower-case form, the map's key. A missing key gives an empty
// list, the same as a key without sub-keys; key_exists tells them apart.
std::vector<std::string> RegistryModel::enum_keys(Hive hive, const std::string& key) const {
  std::vector<std::string> out;
  if (const Key* k = find(hive, key))
    for (const auto& [lower, sub] : k->keys) out.push_back(sub.name);
  return out;
}

std::vector<std::pair<std::string, RegValue>> RegistryModel::enum_values(Hive hive, const std::string& key) const {
  std::vector<std::pair<std::string, RegValue>> out;
  if (const Key* k = find(hive, key))
    for (const auto& [lower, v] : k->values) out.push_back(v);
  return out;
}

// The backup must be copied before the edit. Restoring it keeps memory and file in step when the
// save fails, and the save's error is still returned.
base::Status RegistryModel::commit(Tree backup) {
  auto saved = save();
  if (!saved) tree_ = std::move(backup);
  return saved;
}

base::Status RegistryModel::create_key(Hive hive, const std::string& key) {
  Tree backup = tree_;
  QB_TRY(k, make(hive, key));
  return commit(std::move(backup));
}

base::Status RegistryModel::set_value(Hive hive, const std::string& key, const std::string& name, const RegValue& value) {
  if (!reg_value_consistent(value)) return base::err("registry value type and data disagree");
  Tree backup = tree_;
  QB_TRY(k, make(hive, key));
  // For a name already there try_emplace changes nothing, so the old spelling stays and the next
  // line replaces the data alone.
  auto [it, added] = (*k)->values.try_emplace(ascii_lower(name), name, value);
  if (!added) it->second.second = value;
  return commit(std::move(backup));
}

base::Status RegistryModel::delete_value(Hive hive, const std::string& key, const std::string& name) {
  const Key* found = find(hive, key);
  if (!found || !found->values.count(ascii_lower(name)))
    return base::err("registry value not found: " + key + "\\" + name);
  Tree backup = tree_;
  const_cast<Key*>(find(hive, key))->values.erase(ascii_lower(name));
  return commit(std::move(backup));
}

base::Status RegistryModel::delete_tree(Hive in_hive, const std::string& in_key) {
  const auto [hive, key] = resolve(in_hive, in_key);
  QB_TRY(parts, split_key_path(key));
  if (parts->empty()) return base::err("cannot delete a hive");
  if (!find(hive, key)) return base::err("registry key not found: " + key);
  Tree backup = tree_;
  Key* parent = &root(hive);
  // Stops one short of the end to reach the parent: for "Software\Contoso\App" it walks Software
  // and Contoso, then "app" is erased there with what lies below it, since a Key holds its
  // sub-keys by value. at() cannot miss because find has just walked the same path.
  for (std::size_t i = 0; i + 1 < parts->size(); ++i) parent = &parent->keys.at(ascii_lower((*parts)[i]));
  parent->keys.erase(ascii_lower(parts->back()));
  return commit(std::move(backup));
}

base::Status RegistryModel::set_defaults(
    const std::vector<std::tuple<Hive, std::string, std::string, RegValue>>& values) {
  Tree backup = tree_;
  bool changed = false;
  for (const auto& [hive, key, name, value] : values) {
    if (!reg_value_consistent(value)) return base::err("registry value type and data disagree: " + key);
    auto k = make(hive, key);
    if (!k) {
      // Entries before this one may already be in the tree, so the whole list is rolled back.
      tree_ = std::move(backup);
      return base::err(k.error());
    }
    if ((*k)->values.try_emplace(ascii_lower(name), name, value).second) changed = true;
  }
  // A key that make had to create holds no values, so its first value is inserted and sets
  // changed. With changed still false the tree is as it was and the file needs no write.
  if (!changed) return {};
  return commit(std::move(backup));
}

base::Json RegistryModel::key_json(const Key& k) {
  base::Json values = base::Json::object();
  for (const auto& [lower, v] : k.values) values[v.first] = reg_value_json(v.second);
  base::Json keys = base::Json::object();
  for (const auto& [lower, sub] : k.keys) keys[sub.name] = key_json(sub);
  return base::Json{{"values", std::move(values)}, {"keys", std::move(keys)}};
}

base::Result<RegistryModel::Key> RegistryModel::key_from_json(const std::string& name, const base::Json& j, int depth) {
  // Bounds the recursion. A hive is depth 0, so keys up to 64 levels below it are read.
  if (depth > 64) return base::err("keys nested too deeply");
  if (!j.is_object()) return base::err("key `" + name + "` is not an object");
  Key k;
  k.name = name;
  if (auto it = j.find("values"); it != j.end()) {
    if (!it->is_object()) return base::err("values of `" + name + "` are not an object");
    for (const auto& [vname, vj] : it->items()) {
      auto v = reg_value_from_json(vj);
      if (!v) return base::err("value `" + vname + "` of `" + name + "`: " + v.error());
      // JSON keeps "Path" and "PATH" as two members, but they are one name here; the clash is an
      // error so that neither is dropped in silence.
      if (!k.values.try_emplace(ascii_lower(vname), vname, *v).second)
        return base::err("value `" + vname + "` appears twice in `" + name + "`");
    }
  }
  if (auto it = j.find("keys"); it != j.end()) {
    if (!it->is_object()) return base::err("sub-keys of `" + name + "` are not an object");
    for (const auto& [sname, sj] : it->items()) {
      if (sname.empty() || sname.find('\\') != std::string::npos) return base::err("invalid key name `" + sname + "`");
      QB_TRY(sub, key_from_json(sname, sj, depth + 1));
      if (!k.keys.try_emplace(ascii_lower(sname), std::move(*sub)).second)
        return base::err("key `" + sname + "` appears twice in `" + name + "`");
    }
  }
  return k;
}

base::Status RegistryModel::load(std::string* note) {
  if (file_.empty() || !std::filesystem::exists(file_)) return {};
  auto text = base::read_file(file_);
  // Starts as an error that carries the read failure, if there was one; the branches below replace
  // it with a parse error or the finished tree.
  base::Result<Tree> tree = base::err(text ? "" : text.error());
  if (text) {
    auto j = base::parse_json(*text);
    if (!j) {
      tree = base::err(j.error());
    } else if (!j->is_object()) {
      tree = base::err("not an object");
    } else {
      Tree t;
      auto cu = key_from_json("HKCU", j->value("HKCU", base::Json::object()), 0);
      auto lm = key_from_json("HKLM", j->value("HKLM", base::Json::object()), 0);
      if (!cu) tree = base::err(cu.error());
      else if (!lm) tree = base::err(lm.error());
      else tree = Tree{std::move(*cu), std::move(*lm)};
    }
  }
  if (tree) {
    tree_ = std::move(*tree);
    return {};
  }
  // The damaged file is moved away before the model carries on, because the next save would
  // overwrite it. If the move fails, the load fails and tree_ is left alone.
  auto aside = base::keep_aside(file_);
  if (!aside) return base::err("registry file " + file_.string() + " is damaged and cannot be moved: " + aside.error());
  if (note) *note = "registry file was damaged (" + tree.error() + "); kept as " + aside->string();
  tree_ = Tree{};
  return {};
}

base::Status RegistryModel::save() {
  if (file_.empty()) return {};
  base::Json j{{"HKCU", key_json(tree_.hkcu)}, {"HKLM", key_json(tree_.hklm)}};
  return base::write_file_atomic(file_, base::to_json_pretty(j) + "\n");
}

}  // namespace sim
