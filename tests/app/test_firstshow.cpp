// The warm-up before a window's first paint: its steps run one at a time in order, one step per
// distinct font of a widget tree, and steps whose widget has gone do nothing.
#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>
#include <memory>

#include "shell/firstshow.h"

namespace tav::test {
namespace {

TEST(FirstShowWarmUp, StepsRunOneAtATimeInOrder) {
    FirstShowWarmUp w;
    std::vector<int> ran;
    for (int i = 0; i < 3; ++i) w.add([&ran, i] { ran.push_back(i); });
    EXPECT_FALSE(w.done());
    EXPECT_TRUE(w.runOne());
    EXPECT_EQ(ran, std::vector<int>{0});
    EXPECT_TRUE(w.runOne());
    EXPECT_TRUE(w.runOne());
    EXPECT_TRUE(w.done());
    EXPECT_FALSE(w.runOne());  // nothing left: nothing runs again
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

TEST(FirstShowWarmUp, OneStepPerDistinctFontAndNoneForAWidgetGone) {
    auto root = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(root.get());
    QFont bold = root->font();
    bold.setBold(true);
    QFont big = root->font();
    big.setPixelSize(31);
    for (const QFont& f : {root->font(), root->font(), bold, big, bold}) {
        auto* l = new QLabel(QStringLiteral("写真を選びます Photo 12"), root.get());
        l->setFont(f);
        layout->addWidget(l);
    }
    FirstShowWarmUp w;
    w.addFontsOf(root.get());
    EXPECT_EQ(w.size(), 3u);  // the root's own font is the labels' first one
    EXPECT_TRUE(w.runOne());
    root.reset();
    EXPECT_TRUE(w.runOne());  // the widget has gone: the step does nothing, harmlessly
    EXPECT_TRUE(w.runOne());
    EXPECT_TRUE(w.done());
}

}  // namespace
}  // namespace tav::test
