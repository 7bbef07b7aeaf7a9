#pragma once
// One page item: a text box, a photo, an ellipse or a rectangle. Lengths in units (0.1 mm),
// colours as Windows COLORREF 0x00BBGGRR.

#include <QString>
#include <cstdint>

namespace tav {

enum ItemKind : std::int32_t { kBroken = 0, kText = 1, kPhoto = 2, kEllipse = 3, kRectangle = 4 };

// Text alignment values of `align`.
enum TextAlign : std::int32_t {
    kAlignStartH = 0,
    kAlignEndH = 1,
    kAlignStartV = 2,
    kAlignEndV = 3,
    kAlignCentre = 4
};

constexpr std::uint32_t kColorWhite = 0x00FFFFFF;
constexpr std::uint32_t kColorBlue = 0x00FF0000;        // RGB(0,0,255)
constexpr std::uint32_t kPhotoTransColor = 0x0200FF00;  // palette-relative green key

struct TItemStatus {
    bool selected = false;
    bool isBitmap = false;
    bool reserved = false;
    bool copyMark = false;  // never saved
    std::int32_t align = 0;
    std::int32_t kind = 0;
    std::int32_t angle = 0;
    std::int32_t centerX = 0;
    std::int32_t centerY = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t screenX = 0;
    std::int32_t screenY = 0;
    std::uint32_t color = 0;
    std::uint32_t lineColor = 0;
    std::uint32_t transColor = 0;
    QString fontName;
    std::int32_t lineCount = 0;
    std::int32_t fontSize = 0;
    std::int32_t linePitch = 0;
    QString text;
    std::int32_t imageNo = 0;
    std::int32_t photoNo = 0;

    bool isVertical() const { return fontName.startsWith(QLatin1Char('@')); }
    bool operator==(const TItemStatus&) const = default;
};

// A rectangle in units, edges inclusive as computed by SelectMaxRect.
struct UnitRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const UnitRect&) const = default;
};

}  // namespace tav
