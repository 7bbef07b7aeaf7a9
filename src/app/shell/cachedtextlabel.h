#pragma once
// A label of plain text whose picture is drawn once per look. QLabel lays its text out and
// shapes it at every paint; a label repainted often with a few looks (a navigator page number
// highlighted and plain in turn) then pays for the shaping each time. This one keeps the last few
// pictures, keyed by everything that goes into them (text, font, colours, size, pixel ratio,
// alignment, enabled state), and copies the matching one. Rich text, pictures, frames, margins,
// indents, word wrap and selectable text are painted by QLabel itself.

#include <QFont>
#include <QLabel>

#include "shell/lookpictures.h"

class QPainter;

namespace tav {

// Draws the plain text of `label` as QLabel draws it, in `at` (the label's contents in the
// painter's coordinates): aligned by the text's own direction, in the label's font, palette and
// enabled state; in `colour` instead of the palette's when that is valid.
void drawPlainLabelText(QPainter& p, const QLabel& label, const QRect& at,
                        const QColor& colour = QColor());

class CachedTextLabel : public QLabel {
    Q_OBJECT
  public:
    explicit CachedTextLabel(QWidget* parent = nullptr);

    // How many distinct pictures have been drawn so far (each one is a text layout).
    int picturesDrawn() const { return pictures_.drawn(); }

    // Paints the label in these colours, opaque, instead of its palette's. For a label that
    // changes between a few looks again and again (a page number highlighted and plain at
    // every click): a new palette is announced to the widget, its children and its
    // accessibility through events, which costs several times the repaint this costs.
    void setColours(const QColor& text, const QColor& background);
    // The colours the label is painted in.
    QColor textColour() const;
    QColor backgroundColour() const;

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    struct Look {
        QString text;
        QFont font;
        QRgb textColour = 0, background = 0;
        QSize size;
        qreal ratio = 0;
        int flags = 0;
        bool enabled = false;
        bool operator==(const Look& o) const = default;
    };
    bool paintsItself() const;

    LookPictures<Look> pictures_;
    QColor text_, background_;  // valid when set: they stand in for the palette's
};

}  // namespace tav
