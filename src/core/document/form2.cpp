#include "document/form2.h"

#include <QDir>
#include <QGuiApplication>

namespace tav {

TForm2::TForm2(UserFeedback& feedback, QString folder)
    : fb(feedback), workFolder(QDir::cleanPath(QDir(folder).absolutePath())) {
    // The placeholder shown for a photo whose files cannot be read: 17 x 17, light grey with
    // a dark cross, so a missing picture is visible on the page.
    dummy = QImage(17, 17, QImage::Format_RGB32);
    dummy.fill(0xFFC0C0C0);
    for (int i = 0; i < 17; ++i) {
        dummy.setPixel(i, i, 0xFF404040);
        dummy.setPixel(16 - i, i, 0xFF404040);
    }
    if (QGuiApplication::instance()) canvasFont = QGuiApplication::font();
    setTavType();
}

}  // namespace tav
