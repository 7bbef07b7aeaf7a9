// libFuzzer target: readDocument of arbitrary bytes into a fresh work folder. Besides the
// sanitizers' checks it aborts when anything appears outside the work folder or when the
// result code is not one of 0, 253, 254, 255.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "document/form2.h"
#include "feedback/userfeedback.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static QTemporaryDir docDir;  // the document lives apart from the sandbox
    const QString docPath = docDir.path() + QStringLiteral("/input.tvx");
    {
        QFile f(docPath);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        if (f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size))
            std::abort();
    }

    QTemporaryDir sandbox;
    const QString work = sandbox.path() + QStringLiteral("/tav_backup_editor");
    QDir().mkpath(work);
    tav::RecordingFeedback fb;
    tav::TForm2 form(fb, work);
    const int rc = form.readDocument(docPath);
    if (rc != 0 && rc != 253 && rc != 254 && rc != 255) std::abort();

    // The sandbox must hold the work folder and nothing else; the work folder holds no links.
    const QStringList top =
        QDir(sandbox.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    if (top != QStringList{QStringLiteral("tav_backup_editor")}) {
        std::fprintf(stderr, "unexpected entry beside the work folder\n");
        std::abort();
    }
    QDirIterator it(work, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().isSymLink()) std::abort();
    }
    const QStringList docs =
        QDir(docDir.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    if (docs != QStringList{QStringLiteral("input.tvx")}) std::abort();
    return 0;
}
