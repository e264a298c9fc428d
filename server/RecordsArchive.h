#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <utility>

#include "game/rules/Records.h"

namespace qv::server {

class Store;

// The records each open battle replays on, by snapshot key: the current records, a few older
// snapshots kept parsed (battles started before an editor's save), and the store's copy of any
// other. Store thread only.
class RecordsArchive {
 public:
  static constexpr std::size_t kParsedKept = 4;

  void setCurrent(std::string key, std::shared_ptr<const qv::rules::Records> records);
  // Nothing when the store has no snapshot of that key (or it does not read).
  std::shared_ptr<const qv::rules::Records> find(Store& store, const std::string& key);

 private:
  std::string currentKey_;
  std::shared_ptr<const qv::rules::Records> current_;
  std::list<std::pair<std::string, std::shared_ptr<const qv::rules::Records>>> older_;
};

}  // namespace qv::server
