#pragma once
// BookState: which book is being edited and where in it the editor stands: the book type,
// the current page index with its geometry, and the page side of a spread.

#include <QString>

#include "tavdef.h"

namespace tav {

// Page side of a spread page index: which half of the spread the editor works on.
enum PageSide : int { kSideNone = 0, kSideLeft = 1, kSideRight = 2 };
// Side choices of a page switch besides the sides themselves: keep the side as it is, or
// follow the navigator's rule (the first inner page index shows its right-hand page, the last
// its left-hand page, any other keeps the side).
constexpr int kSideKeep = -2;
constexpr int kSideAuto = -1;

class BookState {
  public:
    QString bookTypeName = QStringLiteral("Basic");
    int currentPage = 0;  // page index 0..16
    int pageWidth = 0;    // units: cover size on page 0, inner page size otherwise
    int pageHeight = 0;
    const int sheetCount = 15;
    const bool isSpreadBook = true;
    int pageCount = kPageIndexCount;
    int pageSide = kSideNone;  // a PageSide value
    QString documentTypeCode = QStringLiteral("TavBasic        ");

    // Page size of the current page from the book type (cover on page 0).
    void setTavType();
    bool isDouble() const;
    bool isDblPMax() const;
    void bookTypeFromCode(const QString& code);
    void bookCodeFromType(const QString& displayName);
};

}  // namespace tav
