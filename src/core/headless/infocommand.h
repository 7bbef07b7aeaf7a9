#pragma once
#include <QStringList>
#include <QTextStream>

namespace tav {
// `--info DOCUMENT.tvx`: prints the document as JSON on out; exit code.
int runInfoCommand(const QStringList& args, QTextStream& out, QTextStream& err);
}  // namespace tav
