// Font lists of the property toolbar and the text dialog.
#include "edit/fontlist.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSet>
#include <algorithm>
#include <mutex>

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
    // The desktop's faces change only when the font database says so (fonts added to or taken
    // from the program; the platform's faces are read once per run). Until it does, the list
    // made at the last activation is the list, and making it, a query per face, is skipped.
    static std::mutex lock;
    static QPointer<QGuiApplication> watched;
    static int generation = 0, listGeneration = -1;
    static QStringList list;
    int asked = -1;  // the generation the list is made for; -1 when no change would be heard
    {
        const std::lock_guard<std::mutex> held(lock);
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (app && watched != app) {
            watched = app;
            ++generation;
            QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [] {
                const std::lock_guard<std::mutex> changed(lock);
                ++generation;
            });
        }
        if (app) {
            if (listGeneration == generation) return list;
            asked = generation;
        }
    }
    // Made without the lock: making it may load fonts, and the database then says it changed
    // (the list made here is then made again next time).
    const QStringList made = orderFaceList(enumerateFontFaces(true), japaneseTest());
    const std::lock_guard<std::mutex> held(lock);
    list = made;
    listGeneration = asked;
    return made;
}

QStringList mojiFontList(bool allFonts) {
    const QStringList faces = enumerateFontFaces(true);
    return orderFaceList(allFonts ? faces : facesWithVerticalTwin(faces), japaneseTest());
}

}  // namespace tav
