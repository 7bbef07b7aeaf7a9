// Font lists of the property toolbar and the text dialog.
#include "edit/fontlist.h"

#include <QSet>
#include <algorithm>

#include "render/fontmap.h"
#include "store/cp932.h"

namespace tav {

QStringList orderFaceList(const QStringList& faces,
                          const std::function<bool(const QString&)>& isJapanese) {
    QStringList japanese, others;
    QSet<QString> seen;
    for (const QString& face : faces) {
        if (face.isEmpty() || face.startsWith(QLatin1Char('@'))) continue;
        const QString key = face.toCaseFolded();
        if (seen.contains(key) || !firstCp932Unencodable(face).isEmpty()) continue;
        seen.insert(key);
        (isJapanese(face) ? japanese : others) << face;
    }
    auto less = [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    };
    std::stable_sort(japanese.begin(), japanese.end(), less);
    std::stable_sort(others.begin(), others.end(), less);
    return japanese + others;
}

QStringList facesWithVerticalTwin(const QStringList& faces) {
    const QSet<QString> all(faces.begin(), faces.end());
    QStringList out;
    for (const QString& face : faces)
        if (!face.startsWith(QLatin1Char('@')) && all.contains(QLatin1Char('@') + face))
            out << face;
    return out;
}

namespace {

// Japanese faces of the desktop, the mapped Windows names among them.
std::function<bool(const QString&)> japaneseTest() {
    const QStringList list = japaneseFontFamilies(false);
    const QSet<QString> japanese(list.begin(), list.end());
    return [japanese](const QString& face) { return japanese.contains(face); };
}

}  // namespace

QStringList FillFontList() {
    return orderFaceList(enumerateFontFaces(true), japaneseTest());
}

QStringList mojiFontList(bool allFonts) {
    const QStringList faces = enumerateFontFaces(true);
    return orderFaceList(allFonts ? faces : facesWithVerticalTwin(faces), japaneseTest());
}

}  // namespace tav
