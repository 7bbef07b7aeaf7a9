// The main window as the user meets it: caption and the canvas's page keys.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "canvaswidget.h"
#include "mainwindow.h"

namespace {

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(base.isValid());
        qputenv("TAV_WORK_BASE", base.path().toLocal8Bit());
        window = std::make_unique<tav::MainWindow>(QString());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        canvas = window->findChild<tav::CanvasWidget*>(QStringLiteral("PBMain"));
        ASSERT_NE(canvas, nullptr);
        // The first activation (restore from the work folder) runs from the event loop.
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->firstActivationDone(); }));
    }
    void TearDown() override {
        window.reset();
        qunsetenv("TAV_WORK_BASE");
    }

    QTemporaryDir base;
    std::unique_ptr<tav::MainWindow> window;
    tav::CanvasWidget* canvas = nullptr;
};

TEST_F(MainWindowTest, CaptionIsTheProgramName) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("タヴリオ"));
}

TEST_F(MainWindowTest, PageKeysStepThroughPageIndexesAndStopAtBothEnds) {
    ASSERT_EQ(window->model().book().currentPage, 0);
    struct Step {
        Qt::Key key;
        int presses;
        int expected;
    };
    const Step steps[] = {
        {Qt::Key_PageUp, 1, 0},      // nothing before the cover
        {Qt::Key_PageDown, 1, 1},    // cover -> inner page 1
        {Qt::Key_PageDown, 20, 16},  // stops at the last page index
        {Qt::Key_PageUp, 2, 14},
    };
    for (const Step& s : steps) {
        for (int i = 0; i < s.presses; ++i) QTest::keyClick(canvas, s.key);
        EXPECT_EQ(window->model().book().currentPage, s.expected) << "after key " << s.key;
    }
}

}  // namespace
