#pragma once
// One language in every window: Qt's own texts (standard buttons, file dialogs) in Japanese.

class QCoreApplication;

namespace tav {

// Loads Qt's Japanese translations (qtbase_ja from Qt's translations folder) into the
// application and makes Japanese the default locale. False when the translations are not
// installed; the program then still runs, with Qt's English texts.
bool installJapaneseTranslations(QCoreApplication& app);

}  // namespace tav
