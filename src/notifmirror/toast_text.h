// What a mirrored toast says: the texts of its XML, a short name of the sending application,
// and the senders never mirrored.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace notifmirror {

// The contents of the toast's <text> elements in order, trimmed, with the five XML entities
// read; attribution lines, self-closing and empty elements left out, and nothing inside an
// attribute value or a comment taken for an element. No other markup is read.
std::vector<std::string> toast_texts(std::string_view payload);

// A short name for an application id: the host of a web address, the part after "!" of a
// packaged id when it is a real name, else the last dotted part before any "_".
std::string notif_app_label(std::string_view primary_id);

// The security senders and this program's own toasts: never mirrored, never silenced.
bool is_notif_skipped(std::string_view app_id);

struct NotifAlert {
  std::string title;
  std::string text;
};

// The alert of one toast: title the first text; text the label, then " · " and the other
// texts joined by " · " and cut to 90 characters. Nothing for a toast without texts.
std::optional<NotifAlert> notif_alert(std::string_view primary_id, std::string_view payload);

}  // namespace notifmirror
