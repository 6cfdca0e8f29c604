/*
 * Keeps each queued id in the one list that matches its state, always appended at the end, so the
 * front of a list has been in that state longest and admit finds its choice without a search.
 */
#include "connection_table.h"

std::optional<ConnectionTable::Id> ConnectionTable::admit(Id id) {
  std::optional<Id> closed;
  if (entries_.size() >= capacity_) {
    if (!writingOrder_.empty()) closed = writingOrder_.front();
    else if (!waitingOrder_.empty()) closed = waitingOrder_.front();
    else return id;
    remove(*closed);
  }
  entries_.emplace(id, Entry{});
  waiting(id);
  return closed;
}

std::list<ConnectionTable::Id>* ConnectionTable::queueOf(State state) {
  if (state == State::waiting) return &waitingOrder_;
  if (state == State::writing) return &writingOrder_;
  return nullptr;
}

void ConnectionTable::moveTo(Id id, State state) {
  auto entry = entries_.find(id);
  if (entry == entries_.end()) return;
  Entry& e = entry->second;
  // Unlinks before the state changes, because place is an iterator into the old state's list.
  if (auto* from = queueOf(e.state)) from->erase(e.place);
  e.state = state;
  if (auto* to = queueOf(state)) e.place = to->insert(to->end(), id);
}

void ConnectionTable::waiting(Id id) { moveTo(id, State::waiting); }

void ConnectionTable::busy(Id id) { moveTo(id, State::busy); }

void ConnectionTable::writing(Id id) { moveTo(id, State::writing); }

void ConnectionTable::remove(Id id) {
  // Busy has no list, so this unlinks the id before its entry, and the iterator in it, is erased.
  moveTo(id, State::busy);
  entries_.erase(id);
}
