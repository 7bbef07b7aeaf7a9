// Page geometry of the current page, the book type codes of documents and the rescale of
// the current page's items to another book type.
#include "book/bookstate.h"

#include "book/booktype.h"
#include "document/form2.h"

namespace tav {

// Nothing here follows later changes, so it has to be called again after bookTypeName or
// currentPage changes. A name outside the table sets both sizes to 0.
void BookState::setTavType() {
    BookSizes s = bookTypeSizes(bookTypeName);
    if (currentPage == 0) {
        pageWidth = s.coverWidth;
        pageHeight = s.coverHeight;
    } else {
        pageWidth = s.innerWidth;
        pageHeight = s.innerHeight;
    }
}

bool BookState::isDouble() const {
    return isSpreadBook && currentPage > 0;
}

// The last spread of the book. In a book of two page indexes, index 1 is both first and last, and
// the test against 1 makes that false.
bool BookState::isDblPMax() const {
    return isSpreadBook && currentPage == pageCount - 1 && currentPage > 1;
}

void BookState::bookTypeFromCode(const QString& code) {
    if (const BookTypeInfo* t = findBookTypeByCode(code)) bookTypeName = QString::fromUtf8(t->name);
}

void BookState::bookCodeFromType(const QString& displayName) {
    if (const BookTypeInfo* t = findBookType(displayName))
        documentTypeCode = QLatin1String(t->code);
}

// Both axes, the font size and the line pitch use the width ratio, so items keep their
// proportions. From Basic to Grand it is 2020 / 1480, about 1.365, and a centerX of 740 becomes
// 1010.
bool TForm2::rescaleItems(const QString& oldName, const QString& newName) {
    const std::vector<TItemStatus> saved = list_.items;
    const int oldW = bookTypeSizes(oldName).innerWidth;
    const int newW = bookTypeSizes(newName).innerWidth;
    if (oldW <= 0 || newW <= 0) {
        list_.items = saved;
        return false;
    }
    const double ratio = static_cast<double>(newW) / oldW;
    for (auto& it : list_.items) {
        for (std::int32_t* v :
             {&it.centerX, &it.centerY, &it.width, &it.height, &it.fontSize, &it.linePitch}) {
            double scaled = *v * ratio;
            // Tested as a double, before the value is narrowed to 32 bits.
            if (scaled > 2147483647.0 || scaled < -2147483648.0) {
                list_.items = saved;  // all or nothing
                return false;
            }
            *v = Round(scaled);
        }
    }
    return true;
}

}  // namespace tav
