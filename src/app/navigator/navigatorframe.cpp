#include "navigator/navigatorframe.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionFocusRect>

#include "navigator/navigatorstyle.h"
#include "render/fontmap.h"
#include "shell/cachedtextlabel.h"

namespace tav {

QFont navigatorTextFont() {
    installFontSubstitutions();
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPixelSize(12);
    return font;
}

namespace {

// A frame (TShape): grey one-pixel outline on the widget's edges, white inside.
class NavigatorShape : public QWidget {
  public:
    explicit NavigatorShape(QWidget* parent) : QWidget(parent) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(kNavGrey);
        p.drawRect(0, 0, width() - 1, height() - 1);
    }
};

void paintLabel(CachedTextLabel* label, bool highlighted) {
    // A label changes between the two looks at every click.
    if (highlighted)
        label->setColours(Qt::white, kNavBlue);
    else
        label->setColours(kNavGrey, kNavCream);
    label->setAccessibleDescription(highlighted ? QStringLiteral("選択中のページ番号")
                                                : QStringLiteral("ページ番号"));
}

}  // namespace

NavigatorThumbnail::NavigatorThumbnail(QWidget* parent) : QAbstractButton(parent) {
    // Reached by Tab; a mouse click leaves the keyboard focus where it was (on the canvas).
    setFocusPolicy(Qt::TabFocus);
}

void NavigatorThumbnail::setPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void NavigatorThumbnail::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!picture_.isNull()) {
        const QSizeF shown = picture_.deviceIndependentSize();
        if (shown.toSize() == size())
            p.drawImage(QPoint(0, 0), picture_);  // 1:1, at the picture's own pixel ratio
        else
            p.drawImage(QRectF(rect()), picture_);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

void NavigatorThumbnail::mousePressEvent(QMouseEvent* e) {
    emit pressedAt(e->position().toPoint().x());
    QAbstractButton::mousePressEvent(e);
}

void NavigatorThumbnail::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!e->isAutoRepeat()) {
                // Plain: the left half of the spread; with Shift: the right half.
                emit pressedAt(e->modifiers() & Qt::ShiftModifier ? width() - 1 : 0);
                click();
            }
            e->accept();
            return;
        default:
            QAbstractButton::keyPressEvent(e);
    }
}

NavigatorFrame::NavigatorFrame(NavigatorHost& host, QWidget* parent)
    : QWidget(parent), host_(host) {
    setObjectName(QStringLiteral("page"));
    setAccessibleName(QStringLiteral("ページ一覧"));
    sb6_ = new QScrollArea(this);
    sb6_->setObjectName(QStringLiteral("SB6"));
    sb6_->setAccessibleName(QStringLiteral("ページ一覧のスクロール"));
    sb6_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always shown, so the client width stays 76 pixels.
    sb6_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sb6_->setWidgetResizable(false);
    QPalette cream = sb6_->palette();
    cream.setColor(QPalette::Window, kNavCream);
    sb6_->setPalette(cream);
    sb6_->viewport()->setAutoFillBackground(true);
    sb6_->viewport()->setPalette(cream);

    content_ = new QWidget;
    content_->setAutoFillBackground(true);
    content_->setPalette(cream);
    content_->resize(kNavigatorClientWidth, 0);

    // Creation order sets the stacking: frames below thumbnails below labels.
    for (int r = 0; r < kPageIndexCount; ++r) {
        frames_[r] = new NavigatorShape(content_);
        frames_[r]->setObjectName(navigatorFrameName(r));
    }
    for (int r = 0; r < kPageIndexCount; ++r) {
        auto* t = new NavigatorThumbnail(content_);
        t->setObjectName(navigatorThumbnailName(r));
        connect(t, &NavigatorThumbnail::pressedAt, this, [this](int x) {
            navClickX_ = x;
            host_.thumbnailPressed();
        });
        connect(t, &QAbstractButton::clicked, this, [this, t] { pageClick(t); });
        thumbs_[r] = t;
    }
    const QFont font = navigatorTextFont();
    for (int n = 0; n < kNavigatorLabelCount; ++n) {
        // A label is painted plain and highlighted in turn at every click: its pictures kept.
        auto* lab = new CachedTextLabel(content_);
        lab->setObjectName(navigatorLabelName(n));
        lab->setFont(font);
        lab->setAlignment(Qt::AlignCenter);
        lab->setMargin(0);
        paintLabel(lab, false);
        labels_[n] = lab;
    }
    for (QWidget* w : content_->findChildren<QWidget*>()) w->hide();
    sb6_->setWidget(content_);
    sb6_->setFixedWidth(
        kNavigatorClientWidth + 2 * sb6_->frameWidth() +
        style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, sb6_->verticalScrollBar()));
    setFixedWidth(sb6_->width());
    labelTags_.fill(99);
    // Text is drawn with other faces once the platform's faces change: no thumbnail is known
    // to be current then.
    connect(qApp, &QGuiApplication::fontDatabaseChanged, this, [this] { drawnKeys_.fill(0); });
}

void NavigatorFrame::resizeEvent(QResizeEvent*) {
    sb6_->setGeometry(0, 0, width(), height());
}

NavigatorThumbnail* NavigatorFrame::thumbnail(int page) const {
    for (NavigatorThumbnail* t : thumbs_)
        if (t->tag == page) return t;
    return nullptr;
}

QLabel* NavigatorFrame::label(int labelNo) const {
    for (int n = 0; n < kNavigatorLabelCount; ++n)
        if (labelTags_[n] == labelNo) return labels_[n];
    return nullptr;
}

bool NavigatorFrame::isHighlighted(int labelNo) const {
    for (int n = 0; n < kNavigatorLabelCount; ++n)
        if (labelTags_[n] == labelNo && highlighted_[n]) return true;
    return false;
}

void NavigatorFrame::applyLayout() {
    content_->resize(kNavigatorClientWidth, layout_.scrollRange);
    for (int r = 0; r < kPageIndexCount; ++r) {
        const QString caption = navigatorPageCaption(layout_, r);
        frames_[r]->setGeometry(layout_.frames[r].rect);
        frames_[r]->setAccessibleName(caption + QStringLiteral("の枠"));
        frames_[r]->setVisible(layout_.frames[r].shown);
        NavigatorThumbnail* t = thumbs_[r];
        t->setGeometry(layout_.thumbnails[r].rect);
        t->tag = r;
        t->setAccessibleName(caption);
        t->setAccessibleDescription(QStringLiteral("クリックでこのページへ移動します"));
        t->setVisible(layout_.thumbnails[r].shown);
    }
    for (int n = 0; n < kNavigatorLabelCount; ++n) {
        const NavigatorLabel& label = layout_.labels[n];
        CachedTextLabel* lab = labels_[n];
        lab->setText(label.text);
        lab->setAccessibleName(label.text.trimmed());
        lab->setGeometry(label.rect);
        labelTags_[n] = n;
        // The colours are reset with the layout: a label highlighted before stays readable.
        highlighted_[n] = false;
        paintLabel(lab, false);
        lab->setVisible(label.shown);
    }
}

void NavigatorFrame::beginLoadedRebuild() {
    sb6_->verticalScrollBar()->setValue(0);
    drawnKeys_.fill(0);
    for (NavigatorThumbnail* t : thumbs_) {
        t->hide();
        t->setPicture(QImage());
        t->tag = 99;
    }
    for (QWidget* f : frames_) f->hide();
    for (QLabel* lab : labels_) lab->hide();
    labelTags_.fill(99);

    const QFontMetrics metrics(navigatorTextFont());
    layout_ = layoutNavigator(host_.bookTypeName(), [&metrics](const QString& text) {
        return QSize(metrics.horizontalAdvance(text), metrics.height());
    });
    applyLayout();
}

void NavigatorFrame::drawThumbnail(int page) {
    drawnKeys_[page] = 0;
    const NavigatorPiece& piece = layout_.thumbnails[page];
    if (piece.shown && !piece.rect.isEmpty())
        thumbs_[page]->setPicture(host_.pageThumbnail(page, piece.rect.size()));
}

void NavigatorFrame::RebuildNavigator() {
    beginLoadedRebuild();
    host_.rebuildStarted();
    for (int r = 0; r < layout_.pageCount && r < kPageIndexCount; ++r) drawThumbnail(r);
    host_.rebuildFinished(layout_.firstPage);
    SelectPageRect(layout_.firstLabel, true);
}

void NavigatorFrame::takeLoadedThumbnail(int page) {
    if (page < 0 || page >= layout_.pageCount || page >= kPageIndexCount) return;
    if (host_.currentPage() == page) drawThumbnail(page);
}

void NavigatorFrame::finishLoadedRebuild() {
    if (host_.currentPage() != layout_.firstPage) host_.rebuildFinished(layout_.firstPage);
    SelectPageRect(layout_.firstLabel, true);
}

void NavigatorFrame::SelectPageRect(int tag, bool on) {
    // Shown at once (a page change that follows does not return to the event loop before it
    // has loaded); only the label changed, so only the label is painted.
    content_->repaint(highlightLabels(tag, on));
}

QRegion NavigatorFrame::markLabel(int n, bool on) {
    highlighted_[n] = on;
    paintLabel(labels_[n], on);
    return labels_[n]->isVisible() ? QRegion(labels_[n]->geometry()) : QRegion();
}

QRegion NavigatorFrame::highlightLabels(int tag, bool on) {
    QRegion changed;
    for (int n = 0; n < kNavigatorLabelCount; ++n)
        if (labelTags_[n] == tag) changed += markLabel(n, on);
    return changed;
}

void NavigatorFrame::showActiveLabel(int labelNo) {
    QRegion changed;
    for (int n = 0; n < kNavigatorLabelCount; ++n) {
        const bool on = labelTags_[n] == labelNo;
        if (highlighted_[n] != on) changed += markLabel(n, on);
    }
    content_->repaint(changed);
}

void NavigatorFrame::refreshThumbnail(int page) {
    NavigatorThumbnail* t = page >= 0 && page < kPageIndexCount ? thumbs_[page] : nullptr;
    if (!t || t->tag != page || !layout_.thumbnails[page].shown) return;
    // A page shown again as it was when its thumbnail was drawn (a page change to a page left
    // without an edit) has the thumbnail already.
    const quint64 key = host_.currentPage() == page ? host_.pageContentKey() : 0;
    if (key && key == drawnKeys_[page] &&
        t->picture().deviceIndependentSize().toSize() == t->size())
        return;
    const QImage picture = host_.pageThumbnail(page, t->size());
    if (picture.isNull()) return;
    t->setPicture(picture);
    drawnKeys_[page] = key;
}

void NavigatorFrame::pageClick(NavigatorThumbnail* t) {
    if (host_.pageChangeRunning() || t->tag < 0 || t->tag >= layout_.pageCount) return;
    host_.beginPageClick();
    // The end state comes back on every path, a failed page change included.
    struct EndOfClick {
        NavigatorHost& host;
        ~EndOfClick() { host.endPageClick(); }
    } end{host_};
    try {
        const int page = t->tag;
        const int current = host_.currentPage();
        const int oldSide = host_.pageSide();
        QRegion labels = highlightLabels(whatPageNo(current, oldSide), false);
        const int side = sideFromNavigatorClick(page, navClickX_, t->width(), layout_.pageCount);
        host_.setPageSide(side);
        labels += highlightLabels(whatPageNo(page, side), true);
        if (!navigatorClickLoadsPage(current, oldSide, page, side, host_.onPrintScreen())) {
            content_->repaint(labels);
            return;
        }
        // Both labels are painted with the busy feedback the page change shows at once, in
        // the same pass, before the load keeps the thread busy.
        content_->update(labels);
        if (host_.goToPage(page, side)) {
            // The new page's thumbnail is the one part of the navigator that changed. It is
            // painted with the new page on the canvas, in the same pass of the loop.
            refreshThumbnail(page);
        } else {
            // The page being left stays current: its side and highlight come back.
            QRegion back = highlightLabels(whatPageNo(page, side), false);
            host_.setPageSide(oldSide);
            back += highlightLabels(whatPageNo(current, oldSide), true);
            content_->repaint(back);
        }
    } catch (...) {
        // A failed page change ends the click quietly; the host has said what went wrong.
    }
}

}  // namespace tav
