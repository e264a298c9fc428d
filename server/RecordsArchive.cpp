/*
 * Looks records up by snapshot key in a current slot, then in a list ordered by latest use, then
 * in the store. Replacing the current records moves the old ones into that same capped list.
 */
#include "server/RecordsArchive.h"

#include "server/GameRecords.h"
#include "server/Store.h"

namespace qv::server {

void RecordsArchive::setCurrent(std::string key,
                                std::shared_ptr<const qv::rules::Records> records) {
  if (current_ && key != currentKey_) {
    // The records the running battles were started on stay at hand.
    older_.emplace_front(std::move(currentKey_), std::move(current_));
    if (older_.size() > kParsedKept) older_.pop_back();
  }
  // A key that becomes current again leaves the list, so it takes no second slot.
  older_.remove_if([&](const auto& entry) { return entry.first == key; });
  currentKey_ = std::move(key);
  current_ = std::move(records);
}

std::shared_ptr<const qv::rules::Records> RecordsArchive::find(Store& store,
                                                               const std::string& key) {
  if (key == currentKey_) return current_;
  for (auto it = older_.begin(); it != older_.end(); ++it) {
    if (it->first != key) continue;
    // A hit moves to the front, so the entry dropped when a fifth arrives is the least recently
    // used.
    older_.splice(older_.begin(), older_, it);
    return older_.front().second;
  }
  std::optional<std::string> snapshot = store.recordsSnapshot(key);
  if (!snapshot) return nullptr;
  std::shared_ptr<const qv::rules::Records> records = GameRecords::fromSnapshot(*snapshot);
  if (!records) return nullptr;
  older_.emplace_front(key, records);
  if (older_.size() > kParsedKept) older_.pop_back();
  return records;
}

}  // namespace qv::server
