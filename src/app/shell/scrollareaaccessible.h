#pragma once
// The accessible interface of the window's scroll areas (QScrollArea and any other
// QAbstractScrollArea without an interface of its own, such as the navigator's SB6 and the
// print preview frame).
//
// Why not Qt's own: in Qt 6.4 the built-in interface lists only the parts that are visible at
// the moment (viewport, scroll bars, corner) and does not check the index it is asked for. Its
// child count therefore drops as soon as the scroll area or one of its ancestors is hidden (a
// screen switch), and an assistive client that learned the count a moment earlier and then
// asks for the child at that index (AT-SPI clients do exactly this while walking the tree)
// makes it read past the end of its list: the program ends in QAccessibleCache::idForObject.
// This interface lists the parts that exist (the viewport, the scroll bars that are not
// switched off, the corner widget), whether shown or not, so the count does not change when
// a screen switches, and answers an index out of range with no child. Everything else (role
// Client, name, state, actions) is QAccessibleWidget's, as with Qt's own.

#include <QAccessibleWidget>

class QAbstractScrollArea;

namespace tav {

class ScrollAreaAccessible : public QAccessibleWidget {
  public:
    explicit ScrollAreaAccessible(QAbstractScrollArea* area);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

  private:
    QWidgetList parts() const;
};

// Installs the factory of ScrollAreaAccessible once per process; it is asked before Qt's own.
// Called before the first window is built.
void installScrollAreaAccessible();

}  // namespace tav
