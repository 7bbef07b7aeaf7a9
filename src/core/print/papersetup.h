#pragma once
// Printer and paper set-up of the print screen: the state the step column shows (printer and
// paper lists, labels, the "自動選択" check box), the reading of the printer metrics, and the
// automatic choice of a paper that fits the page. The widgets show this state and forward
// their events here; the rules live in these routines.

#include <QString>
#include <QStringList>
#include <functional>

#include "print/printerlayer.h"

namespace tav {

class UserFeedback;

// Shown when no printer is installed, and for any other failure of the printer layer.
inline const QString kNoPrinterText = QStringLiteral("プリンタがインストールされていません");
inline const QString kPrinterErrorText = QStringLiteral("プリンタエラー");
// Shown when the printable area cannot be read.
inline const QString kPageExtentErrorText = QStringLiteral("PageExtent Error");

struct PrintScreenState {
    QStringList printerNames;  // printerCombo
    int printerIndex = -1;
    bool printerEnabled = false;
    QStringList paperNames;  // papreCombo
    int paperIndex = -1;
    bool paperEnabled = false;
    QString printerLabel, paperLabel;  // " " + name, empty until chosen
    QString printerHint, paperHint;
    bool autoPaper = true;  // CB1 "自動選択", checked at start
    bool fillingPrinterLists = false;
    PrinterMetrics metrics;  // paperPx, printablePx, offsetPx, paperSize01
};

// The paper target a x b (0.1 mm) of a page: the page turned on the sheet (height x width)
// for every type but "Petit", the page as it is for "Petit".
QSize paperTargetFor(const QString& bookTypeName, int pageWidth, int pageHeight);

// Chooses the paper for a page of pageWidth x pageHeight (0.1 mm): the user-defined size
// (paper number 256) when the driver takes it within 0.2 mm, else the first listed paper
// within 0.2 mm, else the smallest listed paper no smaller than the target by more than
// 1.1 mm and no bigger than A4 upright (a later paper of equal size wins), else the first
// paper. Does nothing when the printer cannot set a paper size. Returns the position chosen
// in the paper list, or -1 when the user-defined size was taken or nothing was chosen.
int AutoSelectPaper(PrinterLayer& printer, const QString& bookTypeName, int pageWidth,
                    int pageHeight);

// Printing scale back to 100 % where the printer has a scale.
void ResetPrinterScale(PrinterLayer& printer);

// With "自動選択" checked, clears the paper label so the next PrintStart chooses again.
void ClearAutoPaper(PrintScreenState& s);

// Refills both lists and labels from the printer layer and reads the metrics (nothing while
// a refill runs). No printer or a broken list: both lists disabled, labels empty, the busy
// box hidden, the metrics kept. A printable area that cannot be read shows
// "PageExtent Error"; the other metrics keep their old values where they cannot be read. A
// user-defined paper, which no list entry names, is labelled with its size ("148 x 148 mm").
void FillPrinterInfo(PrinterLayer& printer, PrintScreenState& s, UserFeedback& fb);

enum class PrinterStatus { Ok, NoPrinter, PrinterError };
// The message of a status: "プリンタがインストールされていません", "プリンタエラー", or empty.
QString printerStatusText(PrinterStatus status);
// Ok when the printer list holds a printer, NoPrinter when it is empty (Qt would silently
// print to a PDF file then), PrinterError when it cannot be read.
PrinterStatus checkPrinters(PrinterLayer& printer);

// PrintStart: chooses the paper when a label is still empty, refills the lists and metrics,
// then calls buildPreview (PreparePrint without printing). Hourglass and busy text
// "印刷プレビュー作成中..." around it, restored on every path. Without a usable printer the
// lists are emptied, no preview is built and the status says why; the caller shows its text.
PrinterStatus PrintStart(PrinterLayer& printer, PrintScreenState& s, UserFeedback& fb,
                         const QString& bookTypeName, int pageWidth, int pageHeight,
                         const std::function<void()>& buildPreview);

}  // namespace tav
