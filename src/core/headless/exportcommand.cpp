#include "headless/exportcommand.h"

namespace tav {
int runExportCommand(const QStringList&, QTextStream&, QTextStream& err) {
    err << "--export-png is not available yet\n";
    return 2;
}
}  // namespace tav
