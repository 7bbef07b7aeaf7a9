#pragma once
#include <QStringList>
#include <QTextStream>

namespace tav {
// `--export-pdf DOCUMENT.tvx OUT.pdf [--dpi N]`; exit code.
int runExportPdfCommand(const QStringList& args, QTextStream& out, QTextStream& err);
}  // namespace tav
