// Where the notification mirror stands in the Windows notification database: the toasts past the
// highest "Order" it has counted, read at most 12 a pass in that order. A pass seeks by the rows'
// Id (the rowid, a key whatever else the table is indexed on) to the rows that came since the last
// complete look and sorts only those by order: it costs what its new rows cost, whatever the
// history the table holds.
#pragma once

#include <cstdint>
#include <optional>

#include "notifmirror/sqlite_api.h"

namespace notifmirror {

inline constexpr std::int64_t kToastsPerPass = 12;

class ToastCursor {
 public:
  // Counts from the database's highest order: the toasts already there are never read. False
  // when it cannot be read whole.
  bool start(const NotifDb& db);
  // Another file took the database's place. One made anew numbers from 1 and, found within a pass
  // or two of its making, holds only toasts that came while the mirror could not look: all of
  // them are read. One holding more than a pass's worth is a history put in place: only its
  // newest order is taken. False when it cannot be read whole.
  bool restart(const NotifDb& db);
  // The next toasts past the count, oldest first, and the count moved past them.
  NotifQuery next(const NotifDb& db);

 private:
  struct Row {
    std::int64_t id = 0, order = 0;
  };
  struct Ends;
  std::optional<Ends> ends(const NotifDb& db) const;
  bool take_count(const NotifDb& db, bool replaced);
  void recount(const NotifDb& db, bool empty);

  std::int64_t last_order_ = 0;
  // The row with the highest Id when every row up to it had been read: while it stands, no toast
  // past the count lies at or below it, and a pass reads only the rows above it.
  std::optional<Row> floor_;
  // A row whose order reached the count: while it holds, the table was not emptied below it.
  std::optional<std::int64_t> anchor_;
};

}  // namespace notifmirror
