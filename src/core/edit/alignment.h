#pragma once
// The alignment commands of the page canvas's pop-up menu: align the selected items on the
// left, right, top or bottom edge of a reference item, centre them on the mean of two items'
// centres, or space them out evenly. All work on the item list of the current page (slot 0
// scratch, slots 1..High in drawing order) in integer units; edges are derived with integer
// halving toward zero (left = centerX - width / 2). Page bounds are not checked.

#include <QString>
#include <array>
#include <vector>

#include "document/itemstatus.h"

namespace tav {

enum class AlignCommand {
    Separator,
    Left,                  // N1
    CentreHorizontal,      // N2
    Right,                 // N3
    Top,                   // N5
    CentreVertical,        // N6
    Bottom,                // N7
    DistributeHorizontal,  // N9
    DistributeVertical     // N10
};

// One entry of PopupMenu1: object name, caption (with its accelerator) and command.
struct PopupMenuEntry {
    const char* name;
    const char16_t* caption;
    AlignCommand command;
};

// N1 .. N10 in menu order; N4 and N8 are separators ("-"). The last caption has full-width
// parentheses.
const std::array<PopupMenuEntry, 10>& alignmentMenuEntries();

// Runs one command on the selected items. Returns true when an item moved or lost its
// selection (the distribute commands deselect an item that covers another on their axis).
bool RunAlignCommand(std::vector<TItemStatus>& items, AlignCommand command);

// Align left / right / top / bottom: the reference is the selected item with the smallest
// left (top) or greatest right (bottom) edge, the earliest of equal ones; every selected item
// is moved so that its edge meets the reference's, with the size difference halved toward
// zero. Returns whether anything moved.
bool alignEdge(std::vector<TItemStatus>& items, AlignCommand command);

// Centre horizontally / vertically: every selected item gets the mean (toward zero) of the
// centres of the item with the smallest leading edge and the item with the greatest trailing
// edge, earliest of equal ones. Returns whether anything moved.
bool alignCentre(std::vector<TItemStatus>& items, bool horizontal);

// Distribute on one axis: the selected items, ordered by leading edge (a stable exchange
// sort), keep the first and last in place and the others get equal gaps, rounded halves to
// even, each placed after the already moved one before it. An item that covers another
// completely on the axis is deselected first and the distribution starts again without it.
// Returns whether anything moved or was deselected.
bool DistributeItems(std::vector<TItemStatus>& items, bool horizontal);

}  // namespace tav
