#include "state/strict_reader.h"

#include <set>
#include <vector>

namespace state {
namespace {

// nlohmann's messages end with "; last read: '<the token's text>'", which may be part of a
// secret; they are cut there.
std::string clean_parse_error(std::string msg) {
  if (auto p = msg.find("] "); p != std::string::npos && msg.rfind("[json.exception", 0) == 0) msg = msg.substr(p + 2);
  if (auto p = msg.find("; last read:"); p != std::string::npos) msg.erase(p);
  return msg;
}

class Sax final : public nlohmann::json_sax<Json> {
 public:
  explicit Sax(const ReadRules& rules) : rules_(rules) {}

  bool null() override { return put(Json(nullptr)); }
  bool boolean(bool v) override { return put(Json(v)); }
  bool number_integer(number_integer_t v) override { return put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return put(Json(v)); }
  bool string(string_t& v) override { return put(Json(std::move(v))); }
  bool binary(binary_t&) override { return fail("binary values are not JSON"); }

  bool start_object(std::size_t) override { return open(Json::object()); }
  bool key(string_t& k) override {
    auto& f = frames_.back();
    if (!f.keys.insert(k).second && rules_.refuse_duplicate && rules_.refuse_duplicate(f.role, k))
      return fail("duplicate field `" + k + "`");
    f.pending_key = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    if (error_.empty()) error_ = clean_parse_error(ex.what());
    return false;
  }

  const std::string& error() const { return error_; }
  Json take() { return std::move(root_); }

 private:
  struct Frame {
    Json value;
    int role = 0;
    std::set<std::string> keys;
    std::string pending_key;
    std::size_t count = 0;
  };

  bool open(Json container) {
    if (frames_.size() + 1 > rules_.max_depth)
      return fail("nested more than " + std::to_string(rules_.max_depth) + " levels deep");
    const bool is_object = container.is_object();
    int role = 0;
    if (rules_.child_role) {
      if (frames_.empty())
        role = rules_.child_role(kTop, nullptr, 0, is_object);
      else if (const auto& p = frames_.back(); p.value.is_object())
        role = rules_.child_role(p.role, &p.pending_key, 0, is_object);
      else
        role = rules_.child_role(p.role, nullptr, p.count, is_object);
    }
    frames_.push_back({std::move(container), role, {}, {}, 0});
    return true;
  }
  bool put(Json v) {
    if (frames_.empty()) {
      root_ = std::move(v);
      return true;
    }
    auto& f = frames_.back();
    if (f.value.is_object())
      f.value[f.pending_key] = std::move(v);
    else
      f.value.push_back(std::move(v));
    ++f.count;
    return true;
  }
  bool close() {
    Json v = std::move(frames_.back().value);
    frames_.pop_back();
    return put(std::move(v));
  }
  bool fail(std::string msg) {
    error_ = std::move(msg);
    return false;
  }

  const ReadRules& rules_;
  std::vector<Frame> frames_;
  Json root_;
  std::string error_;
};

}  // namespace

base::Result<Json> read_json_text(std::string_view text, const ReadRules& rules) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") return base::err("parse error at line 1, column 1: byte-order mark");
  Sax sax(rules);
  const bool ok = Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::detail::input_format_t::json, true);
  if (!ok) return base::err(sax.error().empty() ? std::string("invalid JSON") : sax.error());
  return sax.take();
}

std::string json_kind(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer: return j.get<std::int64_t>() < 0 ? "a negative integer" : "an integer";
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a float";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "a value of another kind";
  }
}

}  // namespace state
