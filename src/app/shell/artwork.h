#pragma once
// The pictures of the bar buttons, drawn in code so they are crisp at any device pixel ratio.
// Every button has a three-frame image list: frame 0 normal, 1 pressed, 2 hover (for the tabs
// frame 2 is also the "selected" look of the current screen).

#include <QPixmap>
#include <QSize>
#include <QString>

namespace tav {

enum class ButtonArt {
    TabPhotos,  // imgLstSentaku
    TabDesign,  // imgLstDesign
    TabPrint,   // imgLstPrint
    Quit,       // imgLstExit
    Save,       // imgLstSave
    Open,       // imgLstImport
    Help,       // imgLstHelp
    Download,   // imgLstDownload
    Contact,    // imgLstOtoiawase
    // Buttons of the print screen's step column.
    PrinterSetup,  // imgLstSetting
    Printing,      // imgLstPrinting
    ExportPdf,     // the PDF export button
};

// Logical size of a button's pictures.
QSize buttonArtSize(ButtonArt art);
// Caption drawn on the button.
QString buttonArtCaption(ButtonArt art);
// Frame 0, 1 or 2 of the button at the given device pixel ratio.
QPixmap buttonArtFrame(ButtonArt art, int frame, qreal devicePixelRatio);
// Background of the top bar (the black band with a thin accent line), for the given size.
QPixmap topBarBackground(QSize size, qreal devicePixelRatio);
// The program's icon (the same drawing as the installed SVG) at a square pixel size.
QPixmap programIcon(int pixels);

}  // namespace tav
