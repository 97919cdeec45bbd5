#include "conversion/conversion_tables.h"

#include <array>
#include <string_view>

#include "conversion/item_list.h"
#include "services/errors/run_error.h"

namespace swapdoc {

namespace {

constexpr int DOT_COMMAND_COUNT = 19;
constexpr int ENHANCEMENT_COUNT = 4;

// The 19 names, then per row its code, opening mark and closing mark.
constexpr std::array<std::string_view, 5> ITEM_RECORDS{
    " bp,uj,po,cw,ig,cp,fo,fm,he,hm,lh,mb,mt,pa,op,pn,pc,sr,pl",
    R"( 19,"<<",">>")",
    R"( 2,"<<<",">>>")",
    R"( 22,"<_","_>")",
    R"( 20,"<^","^>")",
};

}  // namespace

void ConversionTables::closeAllEnhancements() {
  for (EnhancementRow& row : enhancementTable) row.isOpen = false;
}

bool isListedDotCommand(std::string_view foldedPair) {
  ItemList items(ITEM_RECORDS);
  bool match = false;
  for (int entry = 1; entry <= DOT_COMMAND_COUNT; ++entry) {
    if (items.nextItem() == foldedPair) match = true;
  }
  return match;
}

void fillConversionTables(ConversionTables& tables, TextStore& store) {
  ItemList items(ITEM_RECORDS);
  atLine(35, [&] {
    tables.dotCommandCount = DOT_COMMAND_COUNT;
    tables.dotCommandTable.clear();
    for (int entry = 1; entry <= tables.dotCommandCount; ++entry) {
      tables.dotCommandTable.emplace_back(store, items.nextItem());
    }
  });
  atLine(40, [&] { tables.enhancementCount = ENHANCEMENT_COUNT; });
  atLine(45, [&] {
    tables.enhancementTable.clear();
    for (int row = 1; row <= tables.enhancementCount; ++row) {
      const auto code = static_cast<std::int16_t>(items.nextInteger());
      TextValue openMark(store, items.nextItem());
      TextValue closeMark(store, items.nextItem());
      tables.enhancementTable.push_back(
          EnhancementRow{code, std::move(openMark), std::move(closeMark), false});
    }
  });
}

}  // namespace swapdoc
