#include "connection_table.h"

std::optional<ConnectionTable::Id> ConnectionTable::admit(Id id) {
  std::optional<Id> closed;
  if (entries_.size() >= capacity_) {
    if (waitingOrder_.empty()) return id;
    closed = waitingOrder_.front();
    remove(*closed);
  }
  entries_.emplace(id, waitingOrder_.end());
  waiting(id);
  return closed;
}

void ConnectionTable::waiting(Id id) {
  auto entry = entries_.find(id);
  if (entry == entries_.end()) return;
  if (entry->second != waitingOrder_.end()) waitingOrder_.erase(entry->second);
  entry->second = waitingOrder_.insert(waitingOrder_.end(), id);
}

void ConnectionTable::busy(Id id) {
  auto entry = entries_.find(id);
  if (entry == entries_.end() || entry->second == waitingOrder_.end()) return;
  waitingOrder_.erase(entry->second);
  entry->second = waitingOrder_.end();
}

void ConnectionTable::remove(Id id) {
  auto entry = entries_.find(id);
  if (entry == entries_.end()) return;
  if (entry->second != waitingOrder_.end()) waitingOrder_.erase(entry->second);
  entries_.erase(entry);
}
