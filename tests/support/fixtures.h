#pragma once
// Shared fixtures: a model on a private temporary work folder with recorded feedback, and
// small helpers to make items and files.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "document/form2.h"
#include "feedback/userfeedback.h"
#include "render/pagerenderer.h"
#include "support/testrenderer.h"

namespace tav::test {

// A TForm2 whose work folder lives in a fresh temporary directory (created).
class ModelTest : public ::testing::Test {
  protected:
    ModelTest();
    QString workPath(const QString& relative) const;
    QTemporaryDir tmp;
    RecordingFeedback fb;
    std::unique_ptr<TForm2> f;
};

// The model on a small screen, 200 x 150 canvas pixels at zoom level 2, with its renderer:
// the setting of the overlay, photo drawing and rotate tool tests.
class ScreenTest : public ModelTest {
  protected:
    void SetUp() override;
    std::unique_ptr<TestRenderer> r;
};

// Records the model's change notices as short lines, in order:
//   "page P items pictures look selection" (the flags set), "current A->B", "tool T",
//   "toolbar", "document", "photos".
class RecordingObserver : public DocumentObserver {
  public:
    void notifyPageChanged(int page, int flags) override;
    void notifyCurrentPageChanged(int previous, int current) override;
    void notifyToolChanged(ToolMode tool) override;
    void notifyToolbarChanged(const ToolbarState&) override { lines.push_back("toolbar"); }
    void notifyDocumentStateChanged() override { lines.push_back("document"); }
    void notifyPhotoListChanged() override { lines.push_back("photos"); }
    // The lines so far, and the list emptied.
    std::vector<std::string> take();
    std::vector<std::string> lines;
};

// A text, shape or photo item with the given geometry.
TItemStatus makeItem(int kind, int cx, int cy, int w, int h);
// The same, selected.
TItemStatus makeSelectedItem(int kind, int cx, int cy, int w, int h);
// An item list as the model holds it: the scratch slot 0, then the given items.
std::vector<TItemStatus> itemList(std::initializer_list<TItemStatus> items);
// A "Basic" book in f's work folder whose right-hand pages 1, 3, .. 29 (page indices 1 to 15)
// each carry a red box in their top-left corner (x 0..370, y -740..-370 from the fold and
// middle); false when a page cannot be stored. The print tests' book.
bool storeRedBoxBook(TForm2& f);
// A solid-colour test picture.
QImage solidImage(int w, int h, QRgb color);
// File helpers.
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

}  // namespace tav::test
