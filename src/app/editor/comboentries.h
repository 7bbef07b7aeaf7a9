#pragma once
// Loading a drop-down list of the editor's controls from a rule's entries.

#include <QComboBox>
#include <QStringList>

namespace tav {

// Shows `entries` in `box` with entry `index` chosen (-1 none); the list is rebuilt only when
// it differs, so an open list keeps its scroll position through a refresh.
inline void setComboEntries(QComboBox* box, const QStringList& entries, int index) {
    QStringList shown;
    for (int i = 0; i < box->count(); ++i) shown << box->itemText(i);
    if (shown != entries) {
        box->clear();
        box->addItems(entries);
    }
    box->setCurrentIndex(index);
}

}  // namespace tav
