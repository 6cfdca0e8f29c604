#include "connection_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <type_traits>

namespace {

TEST(ConnectionTable, HoldsUpToItsCapacityWithoutClosingAny) {
  ConnectionTable table(3);
  for (ConnectionTable::Id id = 1; id <= 3; ++id) EXPECT_EQ(table.admit(id), std::nullopt);
  EXPECT_EQ(table.size(), 3u);
}

TEST(ConnectionTable, TakesItsCapacityOnceTheLimitIsKnownAndIsNeverCopiedOrMoved) {
  ConnectionTable table(0);
  table.setCapacity(2);
  EXPECT_EQ(table.admit(1), std::nullopt);
  EXPECT_EQ(table.admit(2), std::nullopt);
  EXPECT_EQ(table.admit(3), 1u);
  // Entries hold places in the table's own lists, which a copy would share.
  EXPECT_FALSE(std::is_copy_constructible_v<ConnectionTable>);
  EXPECT_FALSE(std::is_copy_assignable_v<ConnectionTable>);
  EXPECT_FALSE(std::is_move_constructible_v<ConnectionTable>);
  EXPECT_FALSE(std::is_move_assignable_v<ConnectionTable>);
}

TEST(ConnectionTable, WhenFullClosesTheLongestWriterElseTheOneThatHasWaitedLongest) {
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
      // Writers whose client does not read go before anyone waiting.
      {"the newest is writing", [](ConnectionTable& t) { t.busy(3); t.writing(3); }, 3},
      {"two are writing: the one writing longer",
       [](ConnectionTable& t) { t.busy(3); t.writing(3); t.busy(2); t.writing(2); }, 3},
      {"all are writing", [](ConnectionTable& t) { t.writing(2); t.writing(1); t.writing(3); }, 2},
      {"a writer finished and waits again",
       [](ConnectionTable& t) { t.writing(1); t.writing(2); t.waiting(1); }, 2},
      {"a writer finished and waits again, no writer left",
       [](ConnectionTable& t) { t.writing(1); t.waiting(1); }, 2},
      {"a writer answers its next request",
       [](ConnectionTable& t) { t.writing(1); t.busy(1); t.busy(2); t.busy(3); }, 0},
      {"the only writer among busy ones",
       [](ConnectionTable& t) { t.busy(1); t.busy(2); t.writing(3); }, 3},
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
  // A writer that is closed and removed is no longer chosen.
  table.writing(5);
  table.remove(5);
  table.writing(5);
  EXPECT_EQ(table.admit(7), std::nullopt);
  EXPECT_EQ(table.admit(8), std::optional<ConnectionTable::Id>(6));
}

TEST(ConnectionTable, AFullTableOfNonReadingClientsAlwaysMakesRoom) {
  // 1000 connections stuck writing, as clients that pipeline requests and never read
  // the answers: every newcomer (a heartbeat) gets in, each time in place of the
  // longest writer.
  ConnectionTable table(1000);
  for (ConnectionTable::Id id = 1; id <= 1000; ++id) {
    table.admit(id);
    table.busy(id);
    table.writing(id);
  }
  for (ConnectionTable::Id id = 1001; id <= 1030; ++id) {
    EXPECT_EQ(table.admit(id), std::optional<ConnectionTable::Id>(id - 1000));
    table.busy(id);
    table.writing(id);
    table.waiting(id);  // answered and read
  }
  EXPECT_EQ(table.size(), 1000u);
}

}  // namespace
