/*
 * Gathers the current printer's geometry with four independent queries; a failed one leaves its
 * field alone, and only the printable area decides success.
 */
#include "print/printerlayer.h"

namespace tav {

bool readPrinterMetrics(PrinterLayer& printer, PrinterMetrics& m) {
    const std::optional<QSize> printable = printer.pageExtent();
    if (printable) m.printablePx = *printable;
    if (const auto px = printer.paperSizePx()) m.paperPx = *px;
    if (const auto size = printer.paperExtent()) m.paperSize01 = *size;
    if (const auto off = printer.offset()) m.offsetPx = *off;
    return printable.has_value();
}

}  // namespace tav
