#pragma once
// The print pass: one sheet side per print job. The page is drawn at printer resolution
// (through a painter callback, so the renderer plugs in here), turned a quarter for every
// type but "Petit", cut to the printable area and sent to the printer layer. Memory stays
// bounded: the page bitmap and the 24-bit sheet are the only full-size pictures, and the page
// bitmap is freed before the sheet goes to the printer.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>

#include "print/imposition.h"
#include "print/printerlayer.h"

namespace tav {

class UserFeedback;

// Message shown when a print job fails.
inline const QString kPrintFailedText = QStringLiteral("印刷に失敗しました。");
// Warning of the print button when a continuous run has neither odd nor even chosen.
inline const QString kChooseOddEvenText =
    QStringLiteral("奇数ページか偶数ページを選択してください。");

// Turns `source` by 90 (a quarter clockwise: destination (X, Y) = source (Y, Hs - 1 - X)) or
// 270 degrees (counter-clockwise: destination (X, Y) = source (Ws - 1 - Y, X)) into a new
// 24-bit picture (Format_BGR888) of the source's height x width; any other angle makes a
// plain 24-bit copy. The busy box shows "印刷処理中..  " with the progress bar, one step per
// destination row. Null result when the source is null or memory runs out.
QImage RotatePrintBitmap(const QImage& source, int angle, UserFeedback& fb);

// The same turn, but only the part `window` of the turned picture is produced, copied one to
// one onto (0, 0) of a white 24-bit picture of `sheet` size; parts of the window outside the
// turned picture stay white. This is the sheet of a print in one pass, without a full-size
// turned copy. Source formats: RGB32 / ARGB32 family and the 24-bit RGB888 / BGR888.
QImage turnAndCut(const QImage& source, int angle, const QRect& window, const QSize& sheet,
                  UserFeedback& fb);

// Draws the items of the current page onto `bitmap` (created white at the plan's page size,
// Format_RGB32) at scaleX x scaleY pixels per 0.1 mm, as on the print target. Returns false
// when the page could not be drawn at all; item failures while drawing are its own business.
using PrintPagePainter = std::function<bool(QImage& bitmap, double scaleX, double scaleY)>;

// What is printed: the current page index and side with its page size (0.1 mm).
struct PrintPageRequest {
    QString bookTypeName;
    int pageIndex = 0;
    int pageSide = 0;
    int pageWidth = 0, pageHeight = 0;
    QString jobTitle;  // the application title
};

enum class PrintResult {
    Printed,        // the job went to the printer
    Failed,         // this page failed (message shown); a run goes on with the next page
    PrinterFailed,  // no job could be started (message shown); a run ends here
};

// Prints the current side of the current page index as one print job (hourglass, busy box
// "印刷処理中" with 0 to 4 dots, progress while turning; hidden again on every path). A failure
// shows "印刷に失敗しました。" (naming the page when the page itself could not be drawn).
PrintResult PrintCurrentPage(const PrintPageRequest& request, const PrinterMetrics& metrics,
                             const PrintPagePainter& paint, PrinterLayer& printer,
                             UserFeedback& fb);

// The window side of a continuous run: navigator highlight, page loading, and the layout
// routine with printing (PreparePrint(true): preview, then PrintCurrentPage).
class PrintRunHost {
  public:
    virtual ~PrintRunHost() = default;
    // Marks or unmarks page index pageIndex in the navigator.
    virtual void highlightPage(int pageIndex, bool on) = 0;
    // Makes pageIndex current with pageSide and loads it from the page store. False when the
    // page cannot be read.
    virtual bool loadPageForPrint(int pageIndex, int pageSide) = 0;
    // Builds the preview of the current page and prints it.
    virtual PrintResult preparePrint() = 0;
};

struct RunOutcome {
    int printed = 0;     // jobs that went to the printer
    int failed = 0;      // pages that failed
    bool ended = false;  // the run stopped early because the printer failed
};

// The continuous run of the print button: warns "奇数ページか偶数ページを選択してください。"
// and prints nothing for RunChoice::None; otherwise walks the plan's indices with 500 ms
// pauses before and after each page. A page that cannot be loaded is reported by its name
// and skipped; a printer that fails to start a job ends the run. The last index visited stays
// current. currentPage is the index current before the run (its highlight is removed).
RunOutcome runContinuousPrint(RunChoice choice, const QString& bookTypeName, int currentPage,
                              PrintRunHost& host, UserFeedback& fb);

}  // namespace tav
