/*
 * Builds a pop-up menu from the entry table and runs the picked command on the page's items. The
 * triggered signal of each action that is not a separator calls run with that action's command;
 * run looks for a selection and then hands RunAlignCommand to TForm2::edit as the body of the
 * step.
 */
#include "editor/alignmentmenu.h"

#include <QAction>

#include "document/form2.h"

namespace tav {

AlignmentMenu::AlignmentMenu(TForm2& form, QWidget* parent) : QMenu(parent), f_(form) {
    setObjectName(QStringLiteral("PopupMenu1"));
    setAccessibleName(QStringLiteral("整列"));
    for (const PopupMenuEntry& e : alignmentMenuEntries()) {
        QAction* a = nullptr;
        if (e.command == AlignCommand::Separator) {
            a = addSeparator();
        } else {
            const QString caption = QString::fromUtf16(e.caption);
            a = addAction(caption);
            // The accessible name is the caption without its accelerator marker.
            QString plain = caption;
            plain.remove(QLatin1Char('&'));
            a->setToolTip(plain);
            // The lambda captures its own copy, because it runs long after the loop reference e is
            // gone.
            const AlignCommand command = e.command;
            connect(a, &QAction::triggered, this, [this, command] { run(command); });
        }
        a->setObjectName(QLatin1String(e.name));
    }
}

QAction* AlignmentMenu::entry(const char* name) const {
    for (QAction* a : actions())
        if (a->objectName() == QLatin1String(name)) return a;
    return nullptr;
}

bool AlignmentMenu::run(AlignCommand command) {
    // Without a selection nothing can move: no undo snapshot is taken.
    bool any = false;
    // Slot 0 is not looked at: page items count from 1, so a list of size 0 or 1 has no selection.
    for (std::size_t i = 1; i < f_.list().items.size(); ++i)
        any = any || f_.list().items[i].selected;
    if (!any) return false;
    return f_.edit(kUndoItems, DocumentObserver::kPageItems | DocumentObserver::kPageSelection,
                   [&] { return RunAlignCommand(f_.list().items, command); });
}

}  // namespace tav
