/*
 * Constructs the model with the application font, if an application exists, and the page size
 * filled in.
 */
#include "document/form2.h"

#include <QDir>
#include <QGuiApplication>

namespace tav {

TForm2::TForm2(UserFeedback& feedback, QString folder) : fb_(feedback), layout_(folder) {
    if (QGuiApplication::instance()) view_.canvasFont = QGuiApplication::font();
    book_.setTavType();
}

}  // namespace tav
