// Page geometry of the current page and the book type codes of documents.
#include "book/booktype.h"
#include "document/form2.h"

namespace tav {

void TForm2::setTavType() {
    BookSizes s = bookTypeSizes(bookTypeName);
    if (currentPage == 0) {
        pageWidth = s.coverWidth;
        pageHeight = s.coverHeight;
    } else {
        pageWidth = s.innerWidth;
        pageHeight = s.innerHeight;
    }
}

bool TForm2::isDouble() const {
    return isSpreadBook && currentPage > 0;
}

bool TForm2::isDblPMax() const {
    return isSpreadBook && currentPage == pageCount - 1 && currentPage > 1;
}

void TForm2::bookTypeFromCode(const QString& code) {
    if (const BookTypeInfo* t = findBookTypeByCode(code)) bookTypeName = QString::fromUtf8(t->name);
}

void TForm2::bookCodeFromType(const QString& displayName) {
    if (const BookTypeInfo* t = findBookType(displayName))
        documentTypeCode = QLatin1String(t->code);
}

bool TForm2::rescaleItems(const QString& oldName, const QString& newName) {
    const std::vector<TItemStatus> saved = items;
    const int oldW = bookTypeSizes(oldName).innerWidth;
    const int newW = bookTypeSizes(newName).innerWidth;
    if (oldW <= 0 || newW <= 0) {
        items = saved;
        return false;
    }
    const double ratio = static_cast<double>(newW) / oldW;
    for (auto& it : items) {
        for (std::int32_t* v :
             {&it.centerX, &it.centerY, &it.width, &it.height, &it.fontSize, &it.linePitch}) {
            double scaled = *v * ratio;
            if (scaled > 2147483647.0 || scaled < -2147483648.0) {
                items = saved;  // all or nothing
                return false;
            }
            *v = Round(scaled);
        }
    }
    return true;
}

}  // namespace tav
