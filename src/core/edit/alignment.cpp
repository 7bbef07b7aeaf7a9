// Alignment commands of the canvas pop-up menu.
#include "edit/alignment.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "tavdef.h"

namespace tav {

namespace {

using Wide = long long;

// The axis a command works on: the centre and the size of an item along it.
struct Axis {
    bool horizontal;
    Wide centre(const TItemStatus& it) const { return horizontal ? it.centerX : it.centerY; }
    Wide size(const TItemStatus& it) const { return horizontal ? it.width : it.height; }
    Wide lead(const TItemStatus& it) const { return centre(it) - size(it) / 2; }
    Wide trail(const TItemStatus& it) const { return centre(it) + size(it) / 2; }
    // Writes a centre; true when it differs from the old one.
    bool place(TItemStatus& it, Wide v) const {
        const int c = static_cast<int>(std::clamp<Wide>(v, INT_MIN, INT_MAX));
        int& field = horizontal ? it.centerX : it.centerY;
        if (field == c) return false;
        field = c;
        return true;
    }
};

// The selected item with the smallest leading edge (least) or the greatest trailing edge;
// of equal edges the earliest in the list. 0 when nothing is selected.
std::size_t extremeItem(const std::vector<TItemStatus>& items, const Axis& axis, bool least) {
    std::size_t found = 0;
    for (std::size_t i = 1; i < items.size(); ++i) {
        if (!items[i].selected) continue;
        if (found == 0) {
            found = i;
            continue;
        }
        if (least ? axis.lead(items[i]) < axis.lead(items[found])
                  : axis.trail(items[i]) > axis.trail(items[found]))
            found = i;
    }
    return found;
}

}  // namespace

const std::array<PopupMenuEntry, 10>& alignmentMenuEntries() {
    static const std::array<PopupMenuEntry, 10> entries = {{
        {"N1", u"左揃え(&L)", AlignCommand::Left},
        {"N2", u"左右中央揃え(&C)", AlignCommand::CentreHorizontal},
        {"N3", u"右揃え(&R)", AlignCommand::Right},
        {"N4", u"-", AlignCommand::Separator},
        {"N5", u"上揃え(&T)", AlignCommand::Top},
        {"N6", u"上下中央揃え(&M)", AlignCommand::CentreVertical},
        {"N7", u"下揃え(&B)", AlignCommand::Bottom},
        {"N8", u"-", AlignCommand::Separator},
        {"N9", u"左右均等揃え(&H)", AlignCommand::DistributeHorizontal},
        {"N10", u"上下均等揃え（&V）", AlignCommand::DistributeVertical},
    }};
    return entries;
}

bool alignEdge(std::vector<TItemStatus>& items, AlignCommand command) {
    const bool horizontal = command == AlignCommand::Left || command == AlignCommand::Right;
    const bool leading = command == AlignCommand::Left || command == AlignCommand::Top;
    const Axis axis{horizontal};
    const std::size_t ref = extremeItem(items, axis, leading);
    if (ref == 0) return false;
    const Wide refCentre = axis.centre(items[ref]);
    const Wide refSize = axis.size(items[ref]);
    bool moved = false;
    for (std::size_t i = 1; i < items.size(); ++i) {
        TItemStatus& it = items[i];
        if (!it.selected || i == ref) continue;
        const Wide half = (refSize - axis.size(it)) / 2;
        moved = axis.place(it, leading ? refCentre - half : refCentre + half) || moved;
    }
    return moved;
}

bool alignCentre(std::vector<TItemStatus>& items, bool horizontal) {
    const Axis axis{horizontal};
    const std::size_t first = extremeItem(items, axis, true);
    if (first == 0) return false;
    const std::size_t second = extremeItem(items, axis, false);
    const Wide target = (axis.centre(items[first]) + axis.centre(items[second])) / 2;
    bool moved = false;
    for (std::size_t i = 1; i < items.size(); ++i)
        if (items[i].selected) moved = axis.place(items[i], target) || moved;
    return moved;
}

namespace {

// The working lists of one distribution pass: list index, position and size per selected
// item (CollectSelected), ordered by leading edge (SortByLeadingEdge).
struct WorkingLists {
    std::vector<std::size_t> index;
    std::vector<Wide> position;
    std::vector<Wide> size;
    Wide lead(std::size_t k) const { return position[k] - size[k] / 2; }
    Wide trail(std::size_t k) const { return position[k] + size[k] / 2; }
    std::size_t count() const { return index.size(); }
};

WorkingLists CollectSelected(const std::vector<TItemStatus>& items, const Axis& axis) {
    WorkingLists w;
    for (std::size_t i = 1; i < items.size(); ++i) {
        if (!items[i].selected) continue;
        w.index.push_back(i);
        w.position.push_back(axis.centre(items[i]));
        w.size.push_back(axis.size(items[i]));
    }
    return w;
}

// Exchange sort: every later slot whose leading edge is strictly smaller than the one now in
// slot i is swapped into slot i, so equal edges keep their list order.
void SortByLeadingEdge(WorkingLists& w) {
    for (std::size_t i = 0; i < w.count(); ++i) {
        for (std::size_t j = i + 1; j < w.count(); ++j) {
            if (w.lead(j) < w.lead(i)) {
                std::swap(w.index[i], w.index[j]);
                std::swap(w.position[i], w.position[j]);
                std::swap(w.size[i], w.size[j]);
            }
        }
    }
}

enum class SpaceResult { Done, Restart };

// Deselects the first item that covers another on the axis (and asks for a new pass), or
// places the inner items at equal gaps between the first and the last.
SpaceResult SpaceEvenly(std::vector<TItemStatus>& items, WorkingLists& w, const Axis& axis,
                        bool& changed) {
    const std::size_t n = w.count();
    if (n < 2) return SpaceResult::Done;
    const double span =
        (w.position[n - 1] + w.size[n - 1] / 2.0) - (w.position[0] - w.size[0] / 2.0);
    double sizes = 0;
    for (Wide s : w.size) sizes += double(s);
    const double gap = (span - sizes) / double(n - 1);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            if (i != j && w.lead(i) < w.lead(j) && w.trail(i) > w.trail(j)) {
                items[w.index[i]].selected = false;
                changed = true;
                return SpaceResult::Restart;
            }
        }
    }
    for (std::size_t k = 1; k + 1 < n; ++k) {
        w.position[k] = Round(w.size[k - 1] / 2.0 + gap + w.size[k] / 2.0) + w.position[k - 1];
        changed = axis.place(items[w.index[k]], w.position[k]) || changed;
    }
    return SpaceResult::Done;
}

}  // namespace

bool DistributeItems(std::vector<TItemStatus>& items, bool horizontal) {
    const Axis axis{horizontal};
    bool changed = false;
    for (;;) {
        WorkingLists w = CollectSelected(items, axis);
        SortByLeadingEdge(w);
        if (SpaceEvenly(items, w, axis, changed) == SpaceResult::Done) return changed;
    }
}

bool RunAlignCommand(std::vector<TItemStatus>& items, AlignCommand command) {
    switch (command) {
        case AlignCommand::Left:
        case AlignCommand::Right:
        case AlignCommand::Top:
        case AlignCommand::Bottom:
            return alignEdge(items, command);
        case AlignCommand::CentreHorizontal:
            return alignCentre(items, true);
        case AlignCommand::CentreVertical:
            return alignCentre(items, false);
        case AlignCommand::DistributeHorizontal:
            return DistributeItems(items, true);
        case AlignCommand::DistributeVertical:
            return DistributeItems(items, false);
        case AlignCommand::Separator:
            break;
    }
    return false;
}

}  // namespace tav
