#pragma once
// Commit of the scale tool: every selected item is scaled about the top-left corner of the
// selection box, within the size limits of an item.

namespace tav {

class TForm2;

// Least and greatest width or height (units) that scaling may give an item.
constexpr int kMinScaledSize = 10;
constexpr int kMaxScaledSize = 9999;

// Scales every selected item of f.list().items by factorX horizontally and factorY vertically about
// the top-left corner (left, top of f.editor().drag.selBox, units) of the selection box; text items
// also get their font size and line pitch scaled by the change of their across-line extent. Takes
// an undo snapshot of kind 1 first, always. When any selected item would end up narrower or lower
// than 10 units or wider or higher than 9999 units nothing changes and false is returned.
bool ApplyScale(TForm2& f, double factorX, double factorY);

}  // namespace tav
