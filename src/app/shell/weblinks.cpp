/*
 * Chooses the target of a link: a setting that is not blank wins, then the installed guide, and an
 * empty URL comes back when there is neither.
 */
#include "shell/weblinks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace tav {

QString userGuidePath() {
    const QString app = QCoreApplication::applicationDirPath();
    // Tried in order, so a guide beside the program wins. For a program in /usr/bin the second
    // path is cleaned to /usr/share/tavrio/guide/index.html.
    const QString candidates[] = {
        app + QStringLiteral("/guide/index.html"),
        app + QStringLiteral("/../share/tavrio/guide/index.html"),
    };
    for (const QString& c : candidates)
        if (QFileInfo(c).isFile()) return QDir::cleanPath(QFileInfo(c).absoluteFilePath());
    return QString();
}

QUrl webLocation(WebLink link) {
    const char* key = link == WebLink::Help       ? "web/help"
                      : link == WebLink::Download ? "web/download"
                                                  : "web/contact";
    const QString set = QSettings(QStringLiteral("tavrio"), QStringLiteral("tavrio"))
                            .value(QLatin1String(key))
                            .toString()
                            .trimmed();
    if (!set.isEmpty()) return QUrl::fromUserInput(set);
    QUrl guide = QUrl::fromLocalFile(userGuidePath());
    // Must come before the fragments: an empty URL that is given a fragment no longer counts as
    // empty.
    if (userGuidePath().isEmpty()) return QUrl();
    if (link == WebLink::Download) guide.setFragment(QStringLiteral("download"));
    if (link == WebLink::Contact) guide.setFragment(QStringLiteral("contact"));
    return guide;
}

}  // namespace tav
