#pragma once
// PopupMenu1, the page canvas's context menu of the alignment commands N1 .. N10. Each command
// runs on the selected items of the current page as one edit step of the model (one undo
// snapshot, one change notice that redraws the canvas).

#include <QMenu>

#include "edit/alignment.h"

namespace tav {

class TForm2;

class AlignmentMenu : public QMenu {
    Q_OBJECT
  public:
    explicit AlignmentMenu(TForm2& form, QWidget* parent = nullptr);
    // The action of entry `name` ("N1" .. "N10"), or nullptr.
    QAction* entry(const char* name) const;
    // Runs one command as one edit step; returns whether anything changed.
    bool run(AlignCommand command);

  private:
    TForm2& f_;
};

}  // namespace tav
