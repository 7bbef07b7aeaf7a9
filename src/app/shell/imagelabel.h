#pragma once
// An image label: a bar button that shows one frame of its three-frame image list (0 normal,
// 1 pressed, 2 hover). Entering shows frame 2, leaving frame 0, pressing frame 1; releasing
// returns to frame 0 only for buttons that handle the release (the others keep the pressed
// frame until the pointer leaves). A tab that is "held" (its screen is the current one) ignores
// enter, leave and press, so it keeps its selected look.
//
// It is a real button for the desktop: its hint is its tool tip and its accessible name, it
// takes keyboard focus and Space or Return activate it like a click anywhere on it.

#include <QAbstractButton>

#include "shell/artwork.h"

namespace tav {

class ImageLabel : public QAbstractButton {
    Q_OBJECT
  public:
    ImageLabel(ButtonArt art, const QString& objectName, const QString& hint, bool handlesRelease,
               QWidget* parent = nullptr);

    int frame() const { return frame_; }
    // Sets the picture to a frame of the image list and repaints.
    void setFrame(int frame);
    // While held, enter / leave / press leave the frame alone.
    void setHeld(bool held) { held_ = held; }
    bool held() const { return held_; }
    ButtonArt art() const { return art_; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    bool hitButton(const QPoint& pos) const override;

  private:
    ButtonArt art_;
    bool handlesRelease_;
    bool held_ = false;
    int frame_ = 0;
};

}  // namespace tav
