#pragma once
// Windows face names that documents carry, mapped to the Japanese faces installed here, and
// the font enumeration of the editor (installed faces plus their vertical-writing "@" twins).

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace tav {

// One row of the face table: a Windows face name and the installed faces that stand in for
// it, best first. The "@" twin of every name maps to the same faces.
struct FaceSubstitution {
    QString windowsName;
    QStringList candidates;
};

// The face table: "ＭＳ Ｐゴシック", "ＭＳ ゴシック", "ＭＳ 明朝", "ＭＳ Ｐ明朝", "MS UI Gothic"
// and the ASCII spellings "MS PGothic", "MS Gothic", "MS Mincho", "MS PMincho", mapped to IPA faces
// with Noto CJK JP faces as further fallbacks. Only the Windows names, without "@".
const std::vector<FaceSubstitution>& windowsFaceTable();

// Registers the face table (names and their "@" twins) with QFont::insertSubstitutions so
// that a QFont made for a Windows name resolves to the mapped Japanese face rather than to a
// Latin default. Must run before the first font is made; safe to call any number of times
// (only the first call does anything). The item keeps the name it came with.
void installFontSubstitutions();

// The face part of a text item's font name: the name without its leading "@" (which only
// selects vertical writing).
QString faceOfFontName(const QString& fontName);

// The installed family that drawing uses for a font name ("@" ignored): the first installed
// candidate of the face table for a Windows name, else the family Qt resolves the name to.
QString resolvedFamily(const QString& fontName);

// True when the installed family covers Japanese (QFontDatabase writing systems).
bool isJapaneseFamily(const QString& family);

// Japanese-capable faces for font lists: every installed family that supports Japanese, plus
// each Windows name of the face table whose stand-in is installed (so documents' names can be
// chosen and shown), each followed by its "@" twin when withVerticalTwins is set. In
// enumeration order, without repeats.
QStringList japaneseFontFamilies(bool withVerticalTwins = true);

// The faces the system reports, as the Windows enumeration does: every scalable installed
// family and the mapped Windows names, each Japanese-capable face followed by its "@" twin.
// allFaces false keeps only scalable (outline) faces and drops every name beginning with "@".
QStringList enumerateFontFaces(bool allFaces);

}  // namespace tav
