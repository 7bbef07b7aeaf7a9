#pragma once
// The last few values a widget made, each kept with the key it was made from. A widget painted
// again and again with one of a few looks (a label's text plain and highlighted in turn, the
// busy box's text with its dots) makes each look's picture once and copies it afterwards; the
// busy box measures each of its texts once the same way. A key is a value that holds everything
// that goes into what is made from it and compares equal exactly when two results would.

#include <QImage>
#include <QSize>
#include <algorithm>
#include <array>
#include <cstddef>

namespace tav {

template <typename Key, typename Value, std::size_t N = 4>
class RecentValues {
  public:
    // The value of `key`: a kept one, or make() now; the oldest one kept then makes room.
    template <typename Make>
    const Value& get(const Key& key, Make&& make) {
        for (std::size_t i = 0; i < filled_; ++i)
            if (entries_[i].key == key) return entries_[i].value;
        Entry& slot = entries_[next_];
        next_ = (next_ + 1) % N;
        filled_ = std::min(filled_ + 1, N);
        slot.key = key;
        slot.value = make();
        ++made_;
        return slot.value;
    }
    // How many values have been made so far.
    int made() const { return made_; }

  private:
    struct Entry {
        Key key;
        Value value;
    };
    std::array<Entry, N> entries_;
    std::size_t next_ = 0, filled_ = 0;
    int made_ = 0;
};

// The pictures of a widget's last few looks.
template <typename Look, std::size_t N = 4>
class LookPictures {
  public:
    // The picture of `look`, `size` device-independent pixels at pixel ratio `ratio` (opaque,
    // RGB32): a kept one, or one made now by draw(QImage&), which must paint all of it.
    template <typename Draw>
    const QImage& picture(const Look& look, QSize size, qreal ratio, Draw&& draw) {
        return pictures_.get(look, [&] {
            QImage picture((QSizeF(size) * ratio).toSize(), QImage::Format_RGB32);
            picture.setDevicePixelRatio(ratio);
            draw(picture);
            return picture;
        });
    }
    // How many pictures have been made so far.
    int drawn() const { return pictures_.made(); }

  private:
    RecentValues<Look, QImage, N> pictures_;
};

}  // namespace tav
