// Test main: one offscreen application object per test program, standard paths in test mode
// so no test touches the user's folders. Core tests get a QGuiApplication; the widget tests
// build this same file with TAV_TEST_WIDGETS and get a QApplication.
#include <gtest/gtest.h>

#include <QStandardPaths>

#ifdef TAV_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
