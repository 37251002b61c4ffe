#include "notifmirror/toast_cursor.h"

#include <limits>

namespace notifmirror {
namespace {

// The table's ends before the toasts are read: the row of the highest Id, its order, whether the
// floor row (?1, ?2) still stands and whether the anchor (?3) still reaches the count (?4); no row
// when the table is empty. Each is a seek by rowid.
constexpr const char* kEndsSql =
    "select Id, \"Order\", exists(select 1 from Notification where Id=?1 and \"Order\"=?2), "
    "exists(select 1 from Notification where Id=?3 and \"Order\">=?4) from Notification "
    "where Id=(select max(Id) from Notification)";
// The highest order and a row that holds it; 0 and 0 for an empty table. A scan of the whole table,
// made only when the count is taken anew or its anchor is gone.
constexpr const char* kHighestSql = "select coalesce(max(\"Order\"),0), coalesce(Id,0) from Notification";
// The toasts past the count (?1) among the rows above the floor (?2).
constexpr const char* kNewToastsSql =
    "select n.\"Order\", h.PrimaryId, n.Payload, n.Id from Notification n join NotificationHandler h on "
    "h.RecordId=n.HandlerId where n.Id>?2 and n.Type='toast' and n.\"Order\">?1 order by n.\"Order\" limit 12";
// Below every Id SQLite gives a row: no floor.
constexpr std::int64_t kNoFloor = std::numeric_limits<std::int64_t>::min();

std::int64_t replaced_from(std::int64_t highest) { return highest <= kToastsPerPass ? 0 : highest; }

}  // namespace

struct ToastCursor::Ends {
  std::optional<Row> top;  // none: the table is empty
  bool floor_stands = false;
  bool anchor_holds = false;
};

std::optional<ToastCursor::Ends> ToastCursor::ends(const NotifDb& db) const {
  const Row floor = floor_.value_or(Row{});
  const auto n = db.numbers(kEndsSql, {floor.id, floor.order, anchor_.value_or(0), last_order_}, 4);
  if (!n) return std::nullopt;
  Ends e;
  if (n->empty()) return e;
  e.top = Row{(*n)[0], (*n)[1]};
  e.floor_stands = floor_ && (*n)[2] != 0;
  e.anchor_holds = anchor_ && (*n)[3] != 0;
  return e;
}

bool ToastCursor::take_count(const NotifDb& db, bool replaced) {
  // The ends first: a row that comes between the two reads lies above the floor.
  const auto e = ends(db);
  if (!e) return false;
  // Only a complete read counts: a lock met half-way must not leave the count at 0 and replay
  // the whole history.
  const auto highest = db.numbers(kHighestSql, {}, 2);
  if (!highest || highest->empty()) return false;
  const std::int64_t order = (*highest)[0];
  last_order_ = replaced ? replaced_from(order) : order;
  anchor_ = e->top ? std::optional((*highest)[1]) : std::nullopt;
  // Counted from 0, the rows below the top are yet to be read.
  floor_ = last_order_ == order ? e->top : std::nullopt;
  return true;
}

bool ToastCursor::start(const NotifDb& db) { return take_count(db, false); }
bool ToastCursor::restart(const NotifDb& db) { return take_count(db, true); }

// Nothing new may also mean a database emptied where it stands, numbering again from 1: the count
// comes down so that its next toasts are read. An empty table's highest order is 0.
void ToastCursor::recount(const NotifDb& db, bool empty) {
  std::int64_t order = 0;
  anchor_.reset();
  if (!empty) {
    const auto highest = db.numbers(kHighestSql, {}, 2);
    if (!highest || highest->empty()) return;
    order = (*highest)[0];
    anchor_ = (*highest)[1];
  }
  if (order >= last_order_) return;
  last_order_ = replaced_from(order);
  if (last_order_ != order) floor_.reset();
}

NotifQuery ToastCursor::next(const NotifDb& db) {
  const auto e = ends(db);
  if (!e) return NotifQuery{.complete = false};
  // A floor row gone may be a table emptied or made anew in place, its Ids numbered again below
  // the floor: this pass reads the whole table.
  auto q = db.rows(kNewToastsSql, {last_order_, floor_ && e->floor_stands ? floor_->id : kNoFloor});
  if (q.error != 0 || (!q.complete && q.rows.empty())) return q;
  for (const auto& row : q.rows) {
    if (row.order >= last_order_) {
      last_order_ = row.order;
      anchor_ = row.id;
    }
  }
  if (!q.complete || q.rows.size() == static_cast<std::size_t>(kToastsPerPass)) return q;
  // Every toast up to the top was read.
  floor_ = e->top;
  if (q.rows.empty() && !e->anchor_holds) recount(db, !e->top);
  return q;
}

}  // namespace notifmirror
