#pragma once
// The eight book types (physical kits) and their geometry, in units of 0.1 mm.

#include <QString>
#include <array>

namespace tav {

struct BookTypeInfo {
    int combo;         // position in the book type drop-down
    const char* name;  // display name (UTF-8), the type's identity inside the program
    const char* code;  // 16-character space-padded code stored in documents
    int innerWidth;    // W: one inner page
    int innerHeight;   // H
    int coverWidth;    // CW: page index 0
    int coverHeight;   // CH
    int spine;         // S: spine allowance at the binding side of an inner page
    double navScale;   // N: navigator pixels per unit
};

extern const std::array<BookTypeInfo, 8> kBookTypes;

// The display name that several rules single out (one page per sheet side, unturned print,
// frames drawn on the page edges).
inline const QString kPetit = QStringLiteral("Petit");

struct BookSizes {
    int innerWidth = 0, innerHeight = 0, coverWidth = 0, coverHeight = 0;
};

// Table entry for a display name, or nullptr for a name outside the table.
const BookTypeInfo* findBookType(const QString& displayName);
const BookTypeInfo* findBookTypeByCode(const QString& code);

// W, H, CW, CH of a display name; all 0 for a name outside the table.
BookSizes bookTypeSizes(const QString& displayName);
// S and N of a display name; 0 for a name outside the table.
int bookTypeSpine(const QString& displayName);
double bookTypeNavScale(const QString& displayName);

// Display names in drop-down order.
QStringList bookTypeNames();

}  // namespace tav
