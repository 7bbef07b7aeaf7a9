#pragma once
#include <QStringList>
#include <QTextStream>

namespace tav {
// `--export-png DOCUMENT.tvx OUTDIR [--dpi N] [--view print|screen]`; exit code.
int runExportCommand(const QStringList& args, QTextStream& out, QTextStream& err);
}  // namespace tav
