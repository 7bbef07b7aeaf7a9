#pragma once
// The font lists of the property toolbar and the text dialog, from the faces the desktop has
// (QFontDatabase over fontconfig) and the Windows face names of stored documents whose
// stand-in face is installed (render/fontmap.h), shown under their own names.
//
// Lists are ordered Japanese faces first, then the rest, each part sorted without regard to
// case and without repeats. Vertical-writing ("@") names never appear; the text dialog's
// vertical-capable mode lists the faces that have an "@" twin. A face whose name CP932 cannot
// hold is left out, since a text item could not store it.

#include <QString>
#include <QStringList>
#include <functional>

namespace tav {

// Orders a face enumeration for a font list: "@" names dropped, names CP932 cannot hold
// dropped, Japanese faces (isJapanese) first, each part sorted case-insensitively, repeats
// (ignoring case) kept once.
QStringList orderFaceList(const QStringList& faces,
                          const std::function<bool(const QString&)>& isJapanese);

// The faces of an enumeration that have an "@" twin in it, without the "@".
QStringList facesWithVerticalTwin(const QStringList& faces);

// The property toolbar's face list (cmbFont), asked for on every activation of the main window;
// made anew only after the font database has changed.
QStringList FillFontList();

// The text dialog's face list: every face (allFonts) or only the vertical-capable ones.
QStringList mojiFontList(bool allFonts);

}  // namespace tav
