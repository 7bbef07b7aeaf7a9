#include "store/restoreguard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "tavdef.h"

namespace tav {

namespace {

QString markPath(const QString& folder) {
    return folder + QLatin1Char('/') + QLatin1String(kRestoreMarkName);
}

// The mark reaches the disk before the restore starts (QSaveFile flushes it), so a power cut
// during the restore finds it too.
bool writeMark(const QString& folder) {
    QSaveFile f(markPath(folder));
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
    return f.commit();
}

bool exists(const QString& path) {
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}

}  // namespace

QString moveWorkFolderAside(const QString& workFolder, const QDateTime& now) {
    const QFileInfo fi(workFolder);
    if (!fi.isDir()) return QString();
    const QString base = QDir::cleanPath(fi.absoluteFilePath()) + QLatin1Char('-') +
                         now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int n = 2; exists(target); ++n) {
        if (n > 1000) return QString();
        target = base + QLatin1Char('-') + QString::number(n);
    }
    if (!QDir().rename(fi.absoluteFilePath(), target)) return QString();
    QFile::remove(markPath(target));
    return target;
}

RestoreResult runGuardedRestore(const QString& workFolder, const std::function<bool()>& restore,
                                const QDateTime& now) {
    RestoreResult r;
    if (QFileInfo::exists(markPath(workFolder))) {
        r.outcome = RestoreOutcome::DiedBefore;
    } else {
        ensureFolder(workFolder);
        // Without the mark a crash in the restore would repeat at every start: do not try.
        if (writeMark(workFolder) && restore()) {
            QFile::remove(markPath(workFolder));
            return r;
        }
        r.outcome = RestoreOutcome::Failed;
    }
    r.keptAt = moveWorkFolderAside(workFolder, now);
    if (!r.keptAt.isEmpty()) ensureFolder(workFolder);
    return r;
}

QString restoreFailureMessage(const RestoreResult& result) {
    if (result.keptAt.isEmpty())
        return QStringLiteral(
            "データ復元中にエラーが発生しました。作業ファイルを移動できなかっ"
            "たため、作業フォルダはそのまま残しています。");
    return QStringLiteral(
               "データ復元中にエラーが発生しました。作業ファイルは次のフォルダに移"
               "して保存し、新しく起動します。\n") +
           QDir::toNativeSeparators(result.keptAt);
}

}  // namespace tav
