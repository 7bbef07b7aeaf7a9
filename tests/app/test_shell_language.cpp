// Qt's own texts in Japanese: the buttons of the message boxes and the file dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>

#include "shell/language.h"

namespace tav {
namespace {

TEST(Language, StandardButtonsSpeakJapanese) {
    // The translations go in before the box is built, so that its standard buttons take their
    // texts from them.
    ASSERT_TRUE(installJapaneseTranslations(*QCoreApplication::instance()));
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Open |
                         QDialogButtonBox::Cancel);
    struct Case {
        QDialogButtonBox::StandardButton button;
        const char* text;
    };
    const Case cases[] = {{QDialogButtonBox::Yes, "はい"},
                          {QDialogButtonBox::No, "いいえ"},
                          {QDialogButtonBox::Open, "開く"},
                          {QDialogButtonBox::Cancel, "キャンセル"}};
    for (const Case& c : cases) {
        // Qt marks the shortcut letter with "&", and Japanese texts often carry it in brackets at
        // the end, as in "はい(&Y)". Hence the "&" is removed and only the start compared.
        const QString shown = box.button(c.button)->text().remove(QLatin1Char('&'));
        EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.text))) << shown.toStdString();
    }
}

}  // namespace
}  // namespace tav
