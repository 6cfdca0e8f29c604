// Which connections the server holds, and which one to close when it may hold no
// more: first the one that has been writing an answer longest (a client that does not
// read its answers), then the one that has waited longest for a request. Connections
// whose request is being answered are never chosen, so a flood of idle, slow or
// non-reading clients cannot crowd out the page.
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
  // Each entry holds its place in one of the table's own lists: a copy's entries would
  // point into the original's, so the table is neither copied nor moved.
  ConnectionTable(const ConnectionTable&) = delete;
  ConnectionTable& operator=(const ConnectionTable&) = delete;
  ConnectionTable(ConnectionTable&&) = delete;
  ConnectionTable& operator=(ConnectionTable&&) = delete;

  // How many connections may be held; set before the first one is admitted.
  void setCapacity(std::size_t capacity) { capacity_ = capacity; }

  // A new connection, waiting for its first request. When the table is full, one
  // connection makes room (see above): it is dropped from the table and returned, for
  // the caller to close. When every held connection is busy, the new one is not taken
  // and its own id is returned.
  std::optional<Id> admit(Id id);
  // The connection starts waiting for a request (now the most recent to wait).
  void waiting(Id id);
  // The connection has a request and is answering it.
  void busy(Id id);
  // The connection starts writing its answer (now the most recent to write).
  void writing(Id id);
  // The connection is gone. Unknown ids are ignored.
  void remove(Id id);

  std::size_t size() const { return entries_.size(); }
  std::size_t capacity() const { return capacity_; }

 private:
  enum class State { busy, waiting, writing };
  // Each connection's state and, unless busy, its place in that state's queue.
  struct Entry {
    State state = State::busy;
    std::list<Id>::iterator place;
  };
  std::list<Id>* queueOf(State state);
  void moveTo(Id id, State state);

  std::size_t capacity_;
  std::list<Id> writingOrder_;  // oldest first
  std::list<Id> waitingOrder_;  // oldest first
  std::unordered_map<Id, Entry> entries_;
};
