// Windows face names mapped to installed Japanese faces, and the editor's font enumeration.
#include "render/fontmap.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSet>
#include <mutex>

namespace tav {

namespace {

// Order is preference: the first installed family wins. The proportional faces come first, and the
// last entry is the fixed-pitch IPAGothic, which still shows Japanese text when nothing better is
// there.
QStringList gothicP() {
    return {QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"),
            QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAGothic")};
}
QStringList gothicFixed() {
    return {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP"),
            QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAexGothic")};
}
QStringList minchoP() {
    return {QStringLiteral("IPAPMincho"), QStringLiteral("IPAexMincho"),
            QStringLiteral("Noto Serif CJK JP"), QStringLiteral("IPAMincho")};
}
QStringList minchoFixed() {
    return {QStringLiteral("IPAMincho"), QStringLiteral("Noto Serif CJK JP"),
            QStringLiteral("IPAexMincho")};
}

bool familyInstalled(const QString& family) {
    return QFontDatabase::hasFamily(family);
}

}  // namespace

const std::vector<FaceSubstitution>& windowsFaceTable() {
    // Four of the faces have two rows, one for the Japanese and one for the English name, because
    // a font name may use either and the lookup ignores only differences of case.
    static const std::vector<FaceSubstitution> table = {
        {QStringLiteral("ＭＳ Ｐゴシック"), gothicP()},
        {QStringLiteral("MS PGothic"), gothicP()},
        {QStringLiteral("ＭＳ ゴシック"), gothicFixed()},
        {QStringLiteral("MS Gothic"), gothicFixed()},
        {QStringLiteral("ＭＳ Ｐ明朝"), minchoP()},
        {QStringLiteral("MS PMincho"), minchoP()},
        {QStringLiteral("ＭＳ 明朝"), minchoFixed()},
        {QStringLiteral("MS Mincho"), minchoFixed()},
        {QStringLiteral("MS UI Gothic"), gothicP()},
    };
    return table;
}

void installFontSubstitutions() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const FaceSubstitution& row : windowsFaceTable()) {
            QFont::insertSubstitutions(row.windowsName, row.candidates);
            // Qt looks substitutions up by the whole family name, so the vertical "@" name needs
            // an entry of its own.
            QFont::insertSubstitutions(QLatin1Char('@') + row.windowsName, row.candidates);
        }
    });
}

namespace {
// Installed as the application object is made, before anything can make a font; the explicit
// call of the renderer and the app then finds it done.
void installAtStartup() {
    installFontSubstitutions();
}
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(installAtStartup)

QString faceOfFontName(const QString& fontName) {
    return fontName.startsWith(QLatin1Char('@')) ? fontName.mid(1) : fontName;
}

QString resolvedFamily(const QString& fontName) {
    installFontSubstitutions();
    const QString face = faceOfFontName(fontName);
    for (const FaceSubstitution& row : windowsFaceTable()) {
        if (row.windowsName.compare(face, Qt::CaseInsensitive) != 0) continue;
        // With none of a row's candidates installed, the search runs on and ends in QFontInfo
        // below, which tells the family Qt really picks for the name.
        for (const QString& c : row.candidates)
            if (familyInstalled(c)) return c;
    }
    QFont font(face);
    return QFontInfo(font).family();
}

bool isJapaneseFamily(const QString& family) {
    return QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese);
}

namespace {

// Windows names of the face table whose stand-in face is installed.
QStringList mappedWindowsNames() {
    QStringList names;
    for (const FaceSubstitution& row : windowsFaceTable()) {
        for (const QString& c : row.candidates) {
            if (familyInstalled(c)) {
                names << row.windowsName;
                break;
            }
        }
    }
    return names;
}

void appendFace(QStringList& out, QSet<QString>& seen, const QString& face, bool twin) {
    // The set covers faces and twins alike, so the first mention fixes the position. "IPAMincho"
    // with twin adds "IPAMincho" and then "@IPAMincho"; naming it again adds neither.
    if (face.isEmpty() || seen.contains(face)) return;
    seen.insert(face);
    out << face;
    if (twin) {
        const QString at = QLatin1Char('@') + face;
        if (!seen.contains(at)) {
            seen.insert(at);
            out << at;
        }
    }
}

}  // namespace

QStringList japaneseFontFamilies(bool withVerticalTwins) {
    installFontSubstitutions();
    QStringList out;
    QSet<QString> seen;
    // Mapped Windows names go in first, so they head the list and a real family of the same name
    // is not repeated.
    for (const QString& name : mappedWindowsNames()) appendFace(out, seen, name, withVerticalTwins);
    for (const QString& family : QFontDatabase::families(QFontDatabase::Japanese)) {
        // Vertical faces reported by the system are skipped; appendFace makes the twins itself
        // when they are wanted.
        if (family.startsWith(QLatin1Char('@'))) continue;
        appendFace(out, seen, family, withVerticalTwins);
    }
    return out;
}

QStringList enumerateFontFaces(bool allFaces) {
    installFontSubstitutions();
    QStringList out;
    QSet<QString> seen;
    for (const QString& name : mappedWindowsNames()) appendFace(out, seen, name, allFaces);
    for (const QString& family : QFontDatabase::families()) {
        // Private families are meant for the system's own interface, not for choice by a user.
        if (QFontDatabase::isPrivateFamily(family)) continue;
        if (family.startsWith(QLatin1Char('@'))) {
            // A vertical face may come before or after its plain face; the set keeps it from
            // appearing twice either way.
            if (allFaces) appendFace(out, seen, family, false);
            continue;
        }
        // The short list leaves out families that are not scalable, since those exist only in
        // fixed sizes.
        if (!allFaces && !QFontDatabase::isScalable(family)) continue;
        // Only Japanese families get a twin here; the mapped names above are Japanese by the table
        // and need no check.
        appendFace(out, seen, family, allFaces && isJapaneseFamily(family));
    }
    return out;
}

}  // namespace tav
