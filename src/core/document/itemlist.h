#pragma once
// ItemList: the items of the current page with their selection. Slot 0 is a scratch item
// (it remembers the size of the last drawn shape); the page's items are slots 1..High().

#include <cstdint>
#include <vector>

#include "document/itemstatus.h"

namespace tav {

class ItemList {
  public:
    std::vector<TItemStatus> items = std::vector<TItemStatus>(1);
    int High() const { return static_cast<int>(items.size()) - 1; }
    bool anySelected = false;
    bool lastClickHitUnselected = false;  // editing flag set by notSelect
    // Colours given to new items (COLORREF).
    std::uint32_t shapeColor = 0;
    std::uint32_t textColor = 0;
    std::uint32_t defaultLineColor = kColorBlue;
};

}  // namespace tav
