// Which connections the server holds, and which one to close when it may hold no
// more: the one that has waited longest for a request. Connections busy answering
// are never chosen, so a flood of idle or slow clients cannot crowd out the page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <unordered_map>

class ConnectionTable {
 public:
  using Id = std::uint64_t;

  explicit ConnectionTable(std::size_t capacity) : capacity_(capacity) {}

  // A new connection, waiting for its first request. When the table is full, the
  // connection that has waited longest makes room: it is dropped from the table and
  // returned, for the caller to close. When every held connection is busy, the new
  // one is not taken and its own id is returned.
  std::optional<Id> admit(Id id);
  // The connection starts waiting for a request (now the most recent to wait).
  void waiting(Id id);
  // The connection has a request and is answering it.
  void busy(Id id);
  // The connection is gone. Unknown ids are ignored.
  void remove(Id id);

  std::size_t size() const { return entries_.size(); }
  std::size_t capacity() const { return capacity_; }

 private:
  std::size_t capacity_;
  std::list<Id> waitingOrder_;  // oldest first
  // Each connection's place in waitingOrder_, or its end when busy.
  std::unordered_map<Id, std::list<Id>::iterator> entries_;
};
