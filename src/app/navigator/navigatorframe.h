#pragma once
// TFrame4 ("page"): the page navigator of the design and print screens. A scroll box SB6 with
// one frame, one thumbnail and the page-number labels per page index, placed where
// layoutNavigator puts them for the book type in force. Clicking a thumbnail chooses the page
// index and the half of the spread (pageClick); the label of the active page is highlighted.
//
// Keyboard: thumbnails take focus by Tab (in page order), not by a click. Space or Return acts like
// a click on the left half of the spread, Shift+Space or Shift+Return like one on its right half
// (page index 1 is always its right-hand page and the last index its left-hand page, whatever key).

#include <QAbstractButton>
#include <QImage>
#include <QRegion>
#include <QWidget>
#include <array>

#include "navigator/navigatorhost.h"
#include "navigator/navigatorlayout.h"

class QLabel;
class QScrollArea;

namespace tav {

class CachedTextLabel;

// One thumbnail (Image1 .. Image17): shows the host's picture at 1:1; Tag = its page index.
class NavigatorThumbnail : public QAbstractButton {
    Q_OBJECT
  public:
    explicit NavigatorThumbnail(QWidget* parent);

    int tag = 99;
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }

  signals:
    // A press at x (thumbnail pixels), any button; keyboard activation reports the x of the
    // half it stands for.
    void pressedAt(int x);

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    QImage picture_;
};

class NavigatorFrame : public QWidget {
    Q_OBJECT
  public:
    explicit NavigatorFrame(NavigatorHost& host, QWidget* parent = nullptr);

    // Lays the navigator out for the host's book type, asks for every thumbnail, leaves the
    // type's first page index current (rebuildFinished) and highlights its label.
    void RebuildNavigator();
    // The same rebuild fed page by page from outside, by a caller that loads every page
    // anyway (the start-up restore): beginLoadedRebuild lays the navigator out for the host's
    // book type; takeLoadedThumbnail(page) draws the thumbnail of page index `page` while it
    // is the host's current page (nothing is loaded for it); finishLoadedRebuild makes the
    // type's first page index current (asking the host only when it is not current already)
    // and highlights its label. The pictures are the ones RebuildNavigator draws.
    void beginLoadedRebuild();
    void takeLoadedThumbnail(int page);
    void finishLoadedRebuild();
    // Every label whose Tag equals tag: blue with white text when on, else cream with grey
    // text; those labels are repainted at once.
    void SelectPageRect(int tag, bool on);
    // The click handler of every thumbnail.
    void pageClick(NavigatorThumbnail* t);
    // Exactly label `labelNo` highlighted, the others not (a page change made elsewhere: the
    // page keys, a document opened); one repaint.
    void showActiveLabel(int labelNo);
    // Asks the host again for the picture of page index `page` (after an edit of that page).
    void refreshThumbnail(int page);

    int navClickX() const { return navClickX_; }
    const NavigatorLayout& layout() const { return layout_; }
    QScrollArea* scrollBox() const { return sb6_; }
    NavigatorThumbnail* thumbnail(int page) const;
    QLabel* label(int labelNo) const;
    // Whether label n carries the highlight.
    bool isHighlighted(int labelNo) const;

  protected:
    void resizeEvent(QResizeEvent*) override;

  private:
    // Sets the thumbnail of page index `page` to the host's picture of it.
    void drawThumbnail(int page);
    void applyLayout();
    // Sets the highlight of the labels of `tag` without painting them; returns where they are
    // in the content widget.
    QRegion highlightLabels(int tag, bool on);
    // Label n's highlight set and its colours changed, unpainted; returns where it is.
    QRegion markLabel(int n, bool on);

    NavigatorHost& host_;
    NavigatorLayout layout_;
    QScrollArea* sb6_ = nullptr;
    QWidget* content_ = nullptr;
    std::array<QWidget*, kPageIndexCount> frames_{};
    std::array<NavigatorThumbnail*, kPageIndexCount> thumbs_{};
    std::array<CachedTextLabel*, kNavigatorLabelCount> labels_{};
    std::array<int, kNavigatorLabelCount> labelTags_{};
    std::array<bool, kNavigatorLabelCount> highlighted_{};
    // The host's key of the page each thumbnail was refreshed from (0: unknown).
    std::array<quint64, kPageIndexCount> drawnKeys_{};
    int navClickX_ = 0;
};

}  // namespace tav
