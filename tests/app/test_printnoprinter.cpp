// A system without any printer: Qt would silently print into a nameless PDF file; the
// printer layer reports an empty list, the print screen says "プリンタがインストールされていません"
// and no job starts.
#include <gtest/gtest.h>

#include "feedback/userfeedback.h"
#include "print/papersetup.h"
#include "print/printjob.h"
#include "print/qtprinterlayer.h"

namespace tav {
namespace {

TEST(NoPrinter, PrintScreenAndPrintReportIt) {
    // No scheduler answers at this address (the first CUPS call of this process reads it).
    qputenv("CUPS_SERVER", "/nonexistent/tav-no-cups.sock");
    QtPrinterLayer printer;
    ASSERT_TRUE(printer.printerNames().has_value());
    EXPECT_TRUE(printer.printerNames()->isEmpty());
    EXPECT_EQ(printer.GetIndex(), -1);
    EXPECT_FALSE(printer.capabilities().paperSize);
    EXPECT_FALSE(printer.paperExtent().has_value());

    PrintScreenState screen;
    RecordingFeedback fb;
    bool previewBuilt = false;
    const PrinterStatus status = PrintStart(printer, screen, fb, QStringLiteral("Basic"), 1480,
                                            1480, [&] { previewBuilt = true; });
    EXPECT_EQ(printerStatusText(status), QStringLiteral("プリンタがインストールされていません"));
    EXPECT_FALSE(previewBuilt);
    EXPECT_FALSE(screen.printerEnabled);
    EXPECT_FALSE(fb.busyVisible);

    PrinterMetrics m{{583, 583}, {583, 583}, {0, 0}, {1480, 1480}};
    const PrintResult r =
        PrintCurrentPage({QStringLiteral("Basic"), 1, 2, 1480, 1480, "t"}, m, nullptr, printer, fb);
    EXPECT_EQ(r, PrintResult::PrinterFailed);
    EXPECT_EQ(fb.messages().last(), QStringLiteral("プリンタがインストールされていません"));
}

}  // namespace
}  // namespace tav
