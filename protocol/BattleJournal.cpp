/*
 * Converts the links of a campaign battle to and from the "journal" entry of a report. Writing
 * packs each cell into one integer; reading checks the whole journal first and only then unpacks
 * it, so a bad link never yields a partial result. Reading separates three outcomes: no journal, a
 * journal (perhaps empty), and an error.
 */
#include "protocol/BattleJournal.h"

#include <string>

namespace qv::proto {

// Keeps the order of links and cells, and writes the key even for no links. Cell (2, 3) becomes 2
// * 8 + 3 = 19.
void BattleJournal::put(Object& params, const std::vector<Link>& links) {
  std::vector<Object> out;
  out.reserve(links.size());
  for (const Link& link : links) {
    std::vector<std::int32_t> cells;
    cells.reserve(link.size());
    for (const Cell& c : link)
      cells.push_back(encodeCell(c));
    Object entry;
    entry.putIntArray(kCells, std::move(cells));
    out.push_back(std::move(entry));
  }
  params.putObjectArray(kJournal, std::move(out));
}

Result<std::optional<std::vector<BattleJournal::Link>>> BattleJournal::read(
    const Object& params, std::size_t maxLinks, std::size_t maxCellsPerLink) {
  using R = Result<std::optional<std::vector<Link>>>;
  const Object::Value* value = params.find(kJournal);
  // Success holding nothing, so the caller can tell a missing journal from an empty one.
  if (!value) return std::optional<std::vector<Link>>();
  const auto* entries = std::get_if<std::vector<Object>>(value);
  if (!entries) {
    // An empty JSON array reads back as an int array: an empty journal.
    const auto* ints = std::get_if<std::vector<std::int32_t>>(value);
    if (ints && ints->empty()) return std::optional<std::vector<Link>>(std::vector<Link>());
    return R::failure(ErrorCode::WrongType, "\"journal\" must be an array of objects");
  }
  if (entries->size() > maxLinks) {
    return R::failure(ErrorCode::TooLarge, "the journal has " + std::to_string(entries->size()) +
                                               " links, more than the battle can take (" +
                                               std::to_string(maxLinks) + ")");
  }
  for (std::size_t i = 0; i < entries->size(); ++i) {
    const Object::Value* cells = (*entries)[i].find(kCells);
    const auto* list = cells ? std::get_if<std::vector<std::int32_t>>(cells) : nullptr;
    if (!list) {
      // Messages count links from 1, so index 0 is reported as link 1.
      return R::failure(ErrorCode::WrongType, "journal link " + std::to_string(i + 1) +
                                                  ": \"cells\" must be an int array");
    }
    if (list->size() > maxCellsPerLink) {
      return R::failure(ErrorCode::TooLarge, "journal link " + std::to_string(i + 1) + " has " +
                                                 std::to_string(list->size()) +
                                                 " cells, more than a drag visits (" +
                                                 std::to_string(maxCellsPerLink) + ")");
    }
    for (std::int32_t code : *list) {
      // The bound is 9 * 8 = 72: 71 unpacks to column 8, while 72 would be column 9. Negative
      // codes are refused because -1 would unpack to row -1.
      if (code < 0 || code >= kColumns * kCellStride) {
        return R::failure(ErrorCode::BadValue, "journal link " + std::to_string(i + 1) + ": cell " +
                                                   std::to_string(code) +
                                                   " is not column * 8 + row on the board");
      }
    }
  }
  // The first pass has proved that each entry holds an int array, so std::get cannot throw here.
  // Code 19 unpacks to column 19 / 8 = 2 and row 19 % 8 = 3.
  std::vector<Link> links;
  links.reserve(entries->size());
  for (const Object& entry : *entries) {
    const auto& list = std::get<std::vector<std::int32_t>>(*entry.find(kCells));
    Link link;
    link.reserve(list.size());
    for (std::int32_t code : list)
      link.push_back({code / kCellStride, code % kCellStride});
    links.push_back(std::move(link));
  }
  return std::optional<std::vector<Link>>(std::move(links));
}

}  // namespace qv::proto
