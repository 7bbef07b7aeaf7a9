#pragma once
// The pictures of a widget's last few looks. A widget painted again and again with one of a
// few looks (a label's text plain and highlighted in turn, the busy box's text with its dots)
// draws each look once and copies its picture afterwards. A look is a value that holds
// everything that goes into its picture and compares equal exactly when two pictures would.

#include <QImage>
#include <QSize>
#include <array>
#include <cstddef>

namespace tav {

template <typename Look, std::size_t N = 4>
class LookPictures {
  public:
    // The picture of `look`, `size` device-independent pixels at pixel ratio `ratio` (opaque,
    // RGB32): a kept one, or one made now by draw(QImage&), which must paint all of it; the
    // oldest one kept then makes room.
    template <typename Draw>
    const QImage& picture(const Look& look, QSize size, qreal ratio, Draw&& draw) {
        for (const Entry& e : entries_)
            if (!e.picture.isNull() && e.look == look) return e.picture;
        Entry& slot = entries_[next_];
        next_ = (next_ + 1) % N;
        slot.look = look;
        slot.picture = QImage((QSizeF(size) * ratio).toSize(), QImage::Format_RGB32);
        slot.picture.setDevicePixelRatio(ratio);
        draw(slot.picture);
        ++drawn_;
        return slot.picture;
    }
    // How many pictures have been made so far.
    int drawn() const { return drawn_; }

  private:
    struct Entry {
        Look look;
        QImage picture;
    };
    std::array<Entry, N> entries_;
    std::size_t next_ = 0;
    int drawn_ = 0;
};

}  // namespace tav
