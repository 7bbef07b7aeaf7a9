#pragma once
// Colours and the text face shared by the navigator column and the photo strip.

#include <QColor>
#include <QFont>

namespace tav {

inline const QColor kNavCream(255, 251, 240);  // scroll box, labels
inline const QColor kNavGrey(128, 128, 128);   // frame pens, label and caption text
inline const QColor kNavBlue(0, 0, 255);       // highlighted label, selected photo

// The 12-pixel Japanese UI face of labels and captions ("ＭＳ Ｐゴシック", mapped to an installed
// Japanese face by the font substitution table).
QFont navigatorTextFont();

}  // namespace tav
