#pragma once
// The book type change of the whole book (the top bar's book type list): every page index is
// loaded, its items rescaled from the old type to the new one and saved again.

#include <QString>
#include <functional>

namespace tav {

class TForm2;

// Converts all 17 page indexes to `newName` and makes it the book type (kept in the work
// folder too). highlight(page, on) marks the page being converted in the navigator. Page 16
// stays loaded. "Petit" sets pageSide to 2. Nothing happens when the name is the current one
// or no book type; returns false then, and when a page could not be saved.
bool changeBookType(TForm2& f, const QString& newName,
                    const std::function<void(int page, bool on)>& highlight = {});

}  // namespace tav
