/*
 * Keeps the book type table and searches it by display name or document code. The size, spine and
 * scale queries look up by name and turn a miss into zeros, so their callers need no pointer
 * check.
 */
#include "book/booktype.h"

#include <QStringList>

namespace tav {

// Each entry stands at the index its combo value gives, and bookTypeNames relies on that order.
// Basic, for example, has inner pages of 148 x 148 mm and a cover of 257 x 182 mm; its inner width
// takes 1480 * 0.023, about 34 navigator pixels.
const std::array<BookTypeInfo, 8> kBookTypes = {{
    {0, "Basic", "TavBasic        ", 1480, 1480, 2570, 1820, 130, 0.023},
    {1, "Grand", "TavGrand        ", 2020, 2020, 2970, 2100, 130, 0.019},
    {2, "Extra", "TavExtra        ", 1320, 1280, 2320, 1680, 80, 0.023},
    {3, "Extra GRAND", "TavExtraGrand   ", 1680, 1700, 2970, 2100, 80, 0.023},
    {4, "Petit", "TavPETIT        ", 1280, 1340, 1280, 1340, 100, 0.023},
    {5, "ピクノート S", "TavCard         ", 1050, 1480, 2970, 2100, 80, 0.023},
    {6, "ピクノート M", "TavNewBasic     ", 1480, 1480, 2570, 1820, 130, 0.023},
    {7, "ピクノート L", "TavNewGrand     ", 2020, 2020, 2970, 2100, 130, 0.019},
}};

const BookTypeInfo* findBookType(const QString& displayName) {
    for (const auto& t : kBookTypes)
        if (displayName == QString::fromUtf8(t.name)) return &t;
    return nullptr;
}

const BookTypeInfo* findBookTypeByCode(const QString& code) {
    // The comparison includes the padding: "TavBasic" without its eight trailing spaces finds
    // nothing.
    for (const auto& t : kBookTypes)
        if (code == QLatin1String(t.code)) return &t;
    return nullptr;
}

BookSizes bookTypeSizes(const QString& displayName) {
    const BookTypeInfo* t = findBookType(displayName);
    if (!t) return {};
    return {t->innerWidth, t->innerHeight, t->coverWidth, t->coverHeight};
}

int bookTypeSpine(const QString& displayName) {
    const BookTypeInfo* t = findBookType(displayName);
    return t ? t->spine : 0;
}

double bookTypeNavScale(const QString& displayName) {
    const BookTypeInfo* t = findBookType(displayName);
    return t ? t->navScale : 0.0;
}

QStringList bookTypeNames() {
    QStringList out;
    for (const auto& t : kBookTypes) out << QString::fromUtf8(t.name);
    return out;
}

}  // namespace tav
