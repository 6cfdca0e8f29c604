#include "connection_table.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(ConnectionTable, HoldsUpToItsCapacityWithoutClosingAny) {
  ConnectionTable table(3);
  for (ConnectionTable::Id id = 1; id <= 3; ++id) EXPECT_EQ(table.admit(id), std::nullopt);
  EXPECT_EQ(table.size(), 3u);
}

TEST(ConnectionTable, WhenFullClosesTheOneThatHasWaitedLongest) {
  // Each case: what happens to connections 1-3 before a fourth arrives, and which one
  // must make room for it (0: the fourth itself is turned away).
  struct Case {
    const char* what;
    void (*before)(ConnectionTable&);
    ConnectionTable::Id closed;
  } cases[] = {
      {"all idle since they came", [](ConnectionTable&) {}, 1},
      {"the oldest was served and waits again", [](ConnectionTable& t) { t.busy(1); t.waiting(1); }, 2},
      {"the oldest is answering", [](ConnectionTable& t) { t.busy(1); }, 2},
      {"the oldest two are answering", [](ConnectionTable& t) { t.busy(1); t.busy(2); }, 3},
      {"all are answering", [](ConnectionTable& t) { t.busy(1); t.busy(2); t.busy(3); }, 0},
      {"a busy one went back to waiting last",
       [](ConnectionTable& t) { t.busy(2); t.busy(1); t.waiting(2); }, 3},
  };
  for (const Case& c : cases) {
    ConnectionTable table(3);
    for (ConnectionTable::Id id = 1; id <= 3; ++id) table.admit(id);
    c.before(table);
    const auto closed = table.admit(4);
    ASSERT_TRUE(closed.has_value()) << c.what;
    EXPECT_EQ(*closed, c.closed ? c.closed : 4) << c.what;
    EXPECT_EQ(table.size(), 3u) << c.what;
  }
}

TEST(ConnectionTable, ClosedAndRemovedConnectionsFreeTheirPlace) {
  ConnectionTable table(2);
  table.admit(1);
  table.admit(2);
  EXPECT_EQ(table.admit(3), std::optional<ConnectionTable::Id>(1));
  // The closed one reports its end later: nothing changes, and calls for it are ignored.
  table.remove(1);
  table.waiting(1);
  table.busy(1);
  EXPECT_EQ(table.size(), 2u);
  table.remove(2);
  EXPECT_EQ(table.admit(4), std::nullopt);
  // 3 came before 4: it goes first.
  EXPECT_EQ(table.admit(5), std::optional<ConnectionTable::Id>(3));
  EXPECT_EQ(table.admit(6), std::optional<ConnectionTable::Id>(4));
}

}  // namespace
