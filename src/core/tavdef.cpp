#include "tavdef.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

namespace tav {

QString workBase() {
    QString base = qEnvironmentVariable("TAV_WORK_BASE");
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (base.isEmpty()) base = QDir::tempPath();
    base = QDir::cleanPath(QDir(base).absolutePath());
    if (!base.endsWith('/')) base += '/';
    return base;
}

QString defaultWorkFolder() {
    return workBase() + QLatin1String(kWorkFolderName);
}

bool ensureFolder(const QString& path) {
    if (path.isEmpty()) return false;
    QDir d(path);
    if (d.exists()) return true;
    return QDir().mkpath(path);
}

std::uint64_t diskFreeBytes(const QString& path) {
    if (path.isEmpty()) return 0;
    // The volume that would hold the path: on Linux the desktop folder often does not exist,
    // so the nearest existing folder above it stands for it.
    QString probe = QDir::cleanPath(QDir(path).absolutePath());
    while (!QFileInfo::exists(probe)) {
        const QString up = QFileInfo(probe).path();
        if (up == probe) return 0;
        probe = up;
    }
    QStorageInfo info(probe);
    if (!info.isValid() || !info.isReady()) return 0;
    qint64 free = info.bytesAvailable();
    return free > 0 ? static_cast<std::uint64_t>(free) : 0;
}

}  // namespace tav
