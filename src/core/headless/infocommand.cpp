#include "headless/infocommand.h"

namespace tav {
int runInfoCommand(const QStringList&, QTextStream&, QTextStream& err) {
    err << "--info is not available yet\n";
    return 2;
}
}  // namespace tav
