/*
 * Sorts small hand-made lists of devices, networks, processes, applications and files, and
 * compares the resulting order with the expected one. JSON rows carry a label in "n", which
 * order() collects after sorting; the other entries are sorted in place and read by key or name.
 * The sorts are stable, so rows that a comparator calls equal stay in input order, and the
 * expected lists use this to show ties.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "state/orderings.h"
#include "base/unicode.h"

using base::Json;

namespace {

// Sorts the rows (stable) and returns their "n" members in the new order.
template <class Cmp>
std::vector<std::string> order(std::vector<Json> rows, Cmp cmp) {
  std::stable_sort(rows.begin(), rows.end(), cmp);
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r["n"].get<std::string>());
  return out;
}

using Names = std::vector<std::string>;

}  // namespace

TEST(Orderings, BluetoothDevices) {
  // Only a JSON boolean counts: true ranks first, then false, then a missing member or the number
  // 1. Ties keep c before e and a before d.
  EXPECT_EQ(order({Json{{"n", "a"}}, Json{{"n", "b"}, {"connected", false}}, Json{{"n", "c"}, {"connected", true}},
                   Json{{"n", "d"}, {"connected", 1}}, Json{{"n", "e"}, {"connected", true}}},
                  state::compare_bt_devices),
            (Names{"c", "e", "b", "a", "d"}));
}

TEST(Orderings, WifiNetworks) {
  auto net = [](const char* n, Json connected, Json known, Json signal) {
    Json j{{"n", n}};
    // A null argument leaves the member out of the row, which is how the second list gets rows
    // without a signal.
    if (!connected.is_null()) j["connected"] = connected;
    if (!known.is_null()) j["known"] = known;
    if (!signal.is_null()) j["signal"] = signal;
    return j;
  };
  // Connected outranks known, and known outranks signal: conn10 beats known90, and known1 beats
  // unknown99.
  EXPECT_EQ(order({net("known90", false, true, 90), net("conn10", true, false, 10), net("unknown99", false, false, 99),
                   net("known1", false, true, 1), net("twinA", true, true, 50), net("twinB", true, true, 50)},
                  state::compare_wifi_networks),
            (Names{"twinA", "twinB", "conn10", "known90", "known1", "unknown99"}));
  EXPECT_EQ(order({net("missing", nullptr, nullptr, nullptr), net("negative", nullptr, nullptr, -5),
                   net("float", nullptr, nullptr, 50.0), net("one", nullptr, nullptr, 1),
                   net("text", "yes", nullptr, nullptr)},
                  state::compare_wifi_networks),
            (Names{"one", "missing", "negative", "float", "text"}))
      << "a signal that is missing, negative or a float ranks as 0";
}

TEST(Orderings, ProcessRowsByCpuThenByMemory) {
  std::vector<Json> rows = {Json{{"n", "none"}, {"mem", 5}},
                            Json{{"n", "small"}, {"cpu", 3}, {"mem", 100}},
                            Json{{"n", "big"}, {"cpu", 12.5}, {"mem", 100}},
                            Json{{"n", "floatmem"}, {"cpu", 1}, {"mem", 5000.0}},
                            Json{{"n", "text"}, {"cpu", "9"}, {"mem", 1}}};
  // Sorted in place because the memory sort below starts from this order.
  std::stable_sort(rows.begin(), rows.end(), state::compare_process_cpu);
  // A comparator that is false for every pair moves nothing, so order() only collects the names
  // here.
  EXPECT_EQ(order(rows, [](const Json&, const Json&) { return false; }),
            (Names{"big", "small", "floatmem", "none", "text"}));
  EXPECT_EQ(order(rows, state::compare_process_mem), (Names{"big", "small", "none", "text", "floatmem"}))
      << "equal memory keeps the cpu order; a float memory comes last";
}

TEST(Orderings, ApplicationNames) {
  // Case is ignored, so app and App tie, but accents are not: Á and É come after Z.
  std::vector<state::AppEntry> apps = {{"Ábaco", "1"}, {"Zoom", "2"}, {"app", "3"}, {"Apple Music", "4"},
                                       {"App", "5"},   {"Apple", "6"}, {"ÉCRAN", "7"}, {"écran", "8"}};
  std::stable_sort(apps.begin(), apps.end(), state::compare_app_names);
  Names keys;
  for (const auto& a : apps) keys.push_back(a.key);
  EXPECT_EQ(keys, (Names{"3", "5", "6", "4", "2", "1", "7", "8"}));
  EXPECT_EQ(base::to_lower_full("ÀÉÎÕÜ ΣΩ АБВ İ Ⅻ Ａ"), "àéîõü σω абв i\xCC\x87 ⅻ ａ");
  EXPECT_EQ(base::to_lower_full("bad\xFFtext"), "bad\xFFtext");
}

TEST(Orderings, FileHits) {
  // The lower number wins, then the shorter name. rep.txt and abc.txt have seven characters each
  // and tie, so the alphabet plays no part.
  std::vector<state::FileHit> hits = {{1, {"my rep.txt", "", false}},
                                      {0, {"report.pdf", "", false}},
                                      {0, {"rep.txt", "", false}},
                                      {0, {"abc.txt", "", false}}};
  std::stable_sort(hits.begin(), hits.end(), state::compare_file_hits);
  Names names;
  for (const auto& h : hits) names.push_back(h.entry.name);
  EXPECT_EQ(names, (Names{"rep.txt", "abc.txt", "report.pdf", "my rep.txt"}));
}
