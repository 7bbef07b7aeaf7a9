/*
 * Builds paths by joining strings and does not check that any of them exist. The constructor fixes
 * the root once as an absolute, clean path, so a later change of the current folder does not move
 * it. The instance methods extend that root through child, while the static ones serve callers
 * that already hold a folder.
 */
#include "io/worklayout.h"

#include <QDir>

#include "tavdef.h"

namespace tav {

WorkLayout::WorkLayout(const QString& root) : root_(QDir::cleanPath(QDir(root).absolutePath())) {}

QString WorkLayout::workFolderIn(const QString& base) {
    return child(base, QLatin1String(kWorkFolderName));
}

QString WorkLayout::child(const QString& folder, const QString& name) {
    return folder + QLatin1Char('/') + name;
}

QString WorkLayout::itemFileIn(const QString& pageFolder) {
    return child(pageFolder, QLatin1String(kItemFileName));
}

QString WorkLayout::pageBitmapName(int n, bool thumb) {
    return (thumb ? QStringLiteral("t") : QString()) + QString::number(n) + QStringLiteral(".bmp");
}

QString WorkLayout::photoName(int i, bool jpeg) {
    return QString::number(i) + (jpeg ? QStringLiteral("_.jpg") : QStringLiteral(".bmp"));
}

// Both kinds of thumbnail are bitmaps, so the underscore alone tells them apart: photo 3 has
// t3_.bmp beside 3_.jpg, or t3.bmp beside 3.bmp.
QString WorkLayout::photoThumbName(int i, bool jpeg) {
    return QStringLiteral("t") + QString::number(i) +
           (jpeg ? QStringLiteral("_.bmp") : QStringLiteral(".bmp"));
}

QString WorkLayout::pageFolder(int page) const {
    return child(root_, QString::number(page));
}

QString WorkLayout::undoFolder() const {
    return child(root_, QLatin1String(kUndoFolder));
}

QString WorkLayout::undoPageFolder(int page) const {
    return child(undoFolder(), QString::number(page));
}

QString WorkLayout::photoStore() const {
    return child(root_, QLatin1String(kPhotoStoreFolder));
}

QString WorkLayout::thumbCache() const {
    return child(root_, QLatin1String(kThumbCacheFolder));
}

QString WorkLayout::markerFile() const {
    return child(root_, QLatin1String(kMarkerFileName));
}

}  // namespace tav
