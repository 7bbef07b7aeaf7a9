/*
 * Describes a plain scroll area to assistive clients through one list of its parts, built afresh
 * on every call. The child count, the child at an index, the index of a child and the hit test all
 * read that list, so their indexes agree as long as the scroll bar policies and the corner widget
 * stay the same. A factory registered with Qt creates the interface.
 */
#include "shell/scrollareaaccessible.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace tav {

ScrollAreaAccessible::ScrollAreaAccessible(QAbstractScrollArea* area)
    : QAccessibleWidget(area, QAccessible::Client) {}

QWidgetList ScrollAreaAccessible::parts() const {
    QWidgetList out;
    auto* area = qobject_cast<QAbstractScrollArea*>(widget());
    if (!area) return out;
    // The order fixes the child indexes: viewport, horizontal bar, vertical bar, corner. With the
    // horizontal bar switched off, the vertical bar's container moves up from index 2 to 1.
    if (QWidget* v = area->viewport()) out.append(v);
    // A scroll bar lives in a container widget of the scroll area: the container is the part.
    if (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        if (QWidget* c = area->horizontalScrollBar()->parentWidget(); c && c != area) out.append(c);
    if (area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        if (QWidget* c = area->verticalScrollBar()->parentWidget(); c && c != area) out.append(c);
    if (QWidget* corner = area->cornerWidget()) out.append(corner);
    return out;
}

int ScrollAreaAccessible::childCount() const {
    return static_cast<int>(parts().size());
}

QAccessibleInterface* ScrollAreaAccessible::child(int index) const {
    const QWidgetList p = parts();
    if (index < 0 || index >= p.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(p.at(index));
}

int ScrollAreaAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // The type check makes the static_cast below valid. A widget that is not a part, such as a
    // scroll bar inside its container, also gives -1.
    if (!child || !child->object() || !child->object()->isWidgetType()) return -1;
    return static_cast<int>(parts().indexOf(static_cast<QWidget*>(child->object())));
}

QAccessibleInterface* ScrollAreaAccessible::childAt(int x, int y) const {
    if (!widget()->isVisible()) return nullptr;
    const QWidgetList p = parts();
    for (int i = 0; i < p.size(); ++i) {
        QWidget* w = p.at(i);
        // The point is in screen coordinates, hence mapToGlobal. Hidden parts keep their index but
        // cannot be hit.
        if (w->isVisible() && QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).contains(x, y))
            return child(i);
    }
    return nullptr;
}

namespace {

QAccessibleInterface* scrollAreaFactory(const QString& className, QObject* object) {
    // Only where the class chain reached the plain scroll area classes: item views, text
    // edits and the other specialised scroll areas keep the interfaces Qt gives them.
    if (className != QLatin1String("QScrollArea") &&
        className != QLatin1String("QAbstractScrollArea"))
        return nullptr;
    auto* area = qobject_cast<QAbstractScrollArea*>(object);
    return area ? new ScrollAreaAccessible(area) : nullptr;
}

}  // namespace

void installScrollAreaAccessible() {
    // The lambda runs only while the static is initialised, so a second call registers nothing.
    static const bool installed = [] {
        QAccessible::installFactory(scrollAreaFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace tav
