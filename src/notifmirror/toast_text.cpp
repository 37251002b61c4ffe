/*
 * Turns a toast's raw XML and its sender's id into the two strings of an island alert. The payload
 * is scanned by hand for text elements, with no XML parser, and the id is cut down step by step to
 * a short label; notif_alert joins the two results. The skip test stands apart and looks only at
 * the id. All of it works on its arguments alone and keeps no state between calls.
 */
#include "notifmirror/toast_text.h"

#include <array>

#include "base/unicode.h"

namespace notifmirror {
namespace {

void replace_all(std::string& s, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement is never itself replaced; `from`
  // must not be empty.
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

std::string read_entities(std::string_view content) {
  std::string s(base::trim_unicode_space(content));
  replace_all(s, "&lt;", "<");
  replace_all(s, "&gt;", ">");
  replace_all(s, "&quot;", "\"");
  replace_all(s, "&apos;", "'");
  replace_all(s, "&#39;", "'");
  // Last, so that an escaped entity is read once: "&amp;lt;" becomes "&lt;", where an earlier turn
  // would have made it "<".
  replace_all(s, "&amp;", "&");
  return s;
}

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The end of the tag that opens at `lt`: its first ">" outside a quoted attribute value; npos
// when the tag never ends.
std::size_t tag_end(std::string_view s, std::size_t lt) {
  char quote = 0;
  for (std::size_t i = lt + 1; i < s.size(); ++i) {
    const char ch = s[i];
    if (quote) {
      // Only the kind of quote that opened the value closes it: an apostrophe between double
      // quotes is plain text.
      if (ch == quote) quote = 0;
    } else if (ch == '"' || ch == '\'') {
      quote = ch;
    } else if (ch == '>') {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::vector<std::string> toast_texts(std::string_view payload) {
  std::vector<std::string> out;
  constexpr std::string_view kOpen = "<text";
  constexpr std::string_view kClose = "</text>";
  std::size_t pos = 0;
  // Tag by tag, so that markup inside an attribute value is never taken for an element.
  while (true) {
    const std::size_t at = payload.find('<', pos);
    if (at == std::string_view::npos) return out;
    if (payload.substr(at, 4) == "<!--") {  // a comment's quotes open no attribute value
      const std::size_t close = payload.find("-->", at + 4);
      if (close == std::string_view::npos) return out;
      pos = close + 3;
      continue;
    }
    const std::size_t gt = tag_end(payload, at);
    if (gt == std::string_view::npos) return out;
    pos = gt + 1;
    if (payload.substr(at, kOpen.size()) != kOpen) continue;
    const std::size_t after = at + kOpen.size();
    // In range: the tag's ">" was found, and it cannot lie within "<text", so it is at `after` or
    // later. The test below turns away longer names such as "<textbox>".
    const char next = payload[after];
    if (next != '\n' && next != '\r' && next != ' ' && next != '/' && next != '>') continue;
    const std::string_view attrs = payload.substr(after, gt - after);
    if (!attrs.empty() && attrs.back() == '/') continue;
    // The first closing tag ends the element, and markup before it stays in the text as it stands.
    // Without one, the texts gathered so far are returned.
    const std::size_t end = payload.find(kClose, gt + 1);
    if (end == std::string_view::npos) return out;
    if (attrs.find("attribution") == std::string_view::npos) {
      std::string text = read_entities(payload.substr(gt + 1, end - gt - 1));
      if (!text.empty()) out.push_back(std::move(text));
    }
    pos = end + kClose.size();
  }
}

std::string notif_app_label(std::string_view primary_id) {
  std::string_view s = base::trim_unicode_space(primary_id);
  while (true) {
    for (std::string_view scheme : {"https://", "http://"}) {
      if (!starts_with(s, scheme)) continue;
      std::string_view host = s.substr(scheme.size());
      host = host.substr(0, host.find('/'));
      while (starts_with(host, "www.")) host.remove_prefix(4);
      return std::string(host);
    }
    const std::size_t bang = s.find('!');
    if (bang == std::string_view::npos) break;
    const std::string_view head = s.substr(0, bang);
    const std::string_view tail = s.substr(bang + 1);
    // A tail under four characters or with a dot is no name, so the head is tried instead:
    // "Vendor.Mail_x1!App" goes on as "Vendor.Mail_x1" and ends as "Mail". Each turn drops at
    // least the "!", so the loop ends.
    if (tail.size() < 4 || tail.find('.') != std::string_view::npos) {
      s = base::trim_unicode_space(head);
    } else if (starts_with(tail, "http")) {
      s = base::trim_unicode_space(tail);
    } else {
      return std::string(tail);
    }
  }
  const std::string_view name = s.substr(0, s.find('_'));
  const std::size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(dot + 1));
}

bool is_notif_skipped(std::string_view app_id) {
  // Matched anywhere in the lower-cased id, so entries must be lower case. The array's size must
  // equal the number of names: a spare element would be an empty view, which is found in every id.
  static constexpr std::array<std::string_view, 6> kSkipped = {
      "defender", "securityandmaintenance", "securitycenter", "tovask", "quillbeam", "corvantix"};
  const std::string lower = base::to_lower_full(app_id);
  for (auto k : kSkipped)
    if (lower.find(k) != std::string::npos) return true;
  return false;
}

std::optional<NotifAlert> notif_alert(std::string_view primary_id, std::string_view payload) {
  const auto texts = toast_texts(payload);
  if (texts.empty()) return std::nullopt;
  std::string rest;
  for (std::size_t i = 1; i < texts.size(); ++i) {
    if (i > 1) rest += " \u00b7 ";
    rest += texts[i];
  }
  const std::string label = notif_app_label(primary_id);
  NotifAlert a{texts[0], label};
  // The cut applies to the joined texts only, so the label is kept whole: texts A, B and C from
  // Mail give the title "A" and the text "Mail · B · C".
  if (!rest.empty()) a.text += " \u00b7 " + std::string(base::first_chars(rest, 90));
  return a;
}

}  // namespace notifmirror
