#pragma once
// Pixel routines of photo drawing: stretching a picture into a photo item's box, turning it
// into the square work bitmap with filled corners, key-colour transparency, the size cap of
// turned photos, and a cache of finished renderings so a repaint does not redo them.
//
// The drawing entry itself is PageRenderer::DrawPhotoItem (photodraw.cpp); the routines here
// need no renderer and are what it is built from.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

namespace tav {

class PageImageCache;
struct TItemStatus;

// Margin factor of the square work bitmap that receives a turned picture.
constexpr double kTurnMargin = 1.05;
// Corner fills of turned photos (QRgb): bitmap-sourced (then transparent through the item's key
// colour), JPEG-sourced on screen-like targets (then transparent).
constexpr QRgb kCornerGreen = 0xFF00FF00;
constexpr QRgb kCornerGrey = 0xFFC9C9C9;  // RGB(201, 201, 201)
constexpr QRgb kPureWhite = 0xFFFFFFFF;

// In a 24- or 32-bit picture, every pixel whose three channels add up to 765 (pure white)
// becomes red 254, green 255, blue 255; nothing else changes. Used before a JPEG-sourced photo
// is turned for printing, where pure white marks the uncovered corners as transparent, so the
// photo's own white survives. Pictures of other formats are first converted to Format_RGB32.
void ChangeWhiteToWhiteOne(QImage& bitmap);

// The picture stretched to exactly w x h pixels, nearest neighbour: target column x takes
// source column (2x + 1) * sourceWidth / (2w) (integer division), rows likewise. Format_RGB32;
// a null image when the picture or the size is empty.
QImage StretchPicture(const QImage& picture, int w, int h);

// The square work bitmap of a turned bw x bh picture: D is the box's diagonal, S the side of
// the square, Round(1.05 * D).
struct TurnSquare {
    double D = 0;
    int S = 0;
};
TurnSquare turnSquare(int bw, int bh);

// Turns B counter-clockwise by angle degrees into a new S x S picture (Format_RGB32): target
// pixel (x, y) takes B's pixel at (Round(cos a (x - D/2) + sin a (y - D/2) + bw/2),
// Round(-sin a (x - D/2) + cos a (y - D/2) + bh/2)) with a = -angle * pi / 180, or fill where
// that lies outside B. Nearest neighbour; runs also for angle 0.
QImage TurnIntoSquare(const QImage& B, int S, double D, int angle, QRgb fill);

// Where a turned square's top-left corner goes so that its centre falls on the centre of the
// box whose top-left corner is (left, top): (Round(left - (D/2 - bw/2)), Round(top - (D/2 -
// bh/2))).
QPoint turnedTopLeft(int left, int top, int bw, int bh, double D);

// The picture as Format_ARGB32_Premultiplied, every pixel whose colour equals key (alpha
// ignored) fully transparent and every other one opaque; drawn with source-over it leaves the
// target unchanged under key pixels and replaces it elsewhere.
QImage KeyTransparent(const QImage& picture, QRgb key);

// Size cap of turned photos: a photo with a non-zero angle whose width or height exceeds
// kMaxRotatableSize is shrunk, keeping its proportions, so the longer side is exactly that
// size. Returns true when it changed the item (the caller tells the user, sizeCapText).
bool CapTurnedPhotoSize(TItemStatus& item);
// Whether the cap applies to the item: turned and wider or taller than kMaxRotatableSize.
bool exceedsTurnCap(const TItemStatus& item);
// The message shown when the cap changes a photo.
QString sizeCapText();

// What a photo rendering shows: how the picture is placed, turned and keyed.
struct PhotoRenderParams {
    int bw = 0, bh = 0;        // box size in target pixels (B's size)
    bool turned = false;       // through the S x S square; otherwise B itself
    int angle = 0;             // degrees, counter-clockwise (turned only)
    QRgb fill = kCornerGreen;  // uncovered corners (turned only)
    bool keyed = false;        // pixels equal to key are transparent
    QRgb key = kCornerGreen;

    // Size of the rendering: S x S when turned, else bw x bh.
    QSize size() const;
    bool operator==(const PhotoRenderParams&) const = default;
};

// Renders the rectangle `part` (in rendering coordinates, inside 0..size()) of the rendering of
// `picture` described by params, exactly as StretchPicture, TurnIntoSquare and KeyTransparent one
// after the other would give it. Format_ARGB32_Premultiplied when keyed, else Format_RGB32.
QImage RenderPhoto(const QImage& picture, const PhotoRenderParams& params, const QRect& part);

// Finished screen-like renderings of photos, reused while picture, box size, angle and keying
// are unchanged, so repaints (every mouse move repaints) only copy pixels. Keyed by the source
// picture's QImage::cacheKey (which changes with every modification of the picture) and the
// full render params, so a hit is pixel-identical to rendering anew. Bounded in bytes; the least
// recently used renderings go first.
class PhotoDrawCache {
  public:
    explicit PhotoDrawCache(qint64 budgetBytes = 96ll << 20) : budget_(budgetBytes) {}
    // The rendering of the whole picture for params, from the cache or made now.
    const QImage& rendering(const QImage& picture, const PhotoRenderParams& params);
    // Makes the renderings of `wanted` that the cache does not hold yet, on all cores, and
    // keeps them; the rendering calls that follow for these pictures then only look them up.
    // A request repeated in the list is made once.
    struct Request {
        QImage picture;
        PhotoRenderParams params;
        QImage made;  // when not null: the rendering, made already elsewhere
    };
    void prepare(const std::vector<Request>& wanted);
    void clear() {
        entries_.clear();
        bytes_ = 0;
    }
    int size() const { return static_cast<int>(entries_.size()); }
    // Renderings made (misses) since construction, not counting those made elsewhere and
    // only kept; lets tests see that a hit did no work.
    quint64 renderCount() const { return renders_; }
    // Drops the renderings of every picture but those of the page image cache now, once per
    // change of the cache: a picture that left the cache never comes back under the same key
    // (a page load decodes anew), so its renderings would only lengthen every look-up.
    void keepOnlyPicturesOf(const PageImageCache& cache);

  private:
    // The cached rendering of picture key and params, marked as used now; nullptr on a miss.
    const QImage* find(qint64 sourceKey, const PhotoRenderParams& params);
    // Keeps a rendering just made, dropping the least recently used ones over the budget.
    const QImage& insert(qint64 sourceKey, const PhotoRenderParams& params, QImage image);

    struct Entry {
        qint64 sourceKey = 0;
        PhotoRenderParams params;
        QImage image;
        quint64 lastUse = 0;
    };
    std::vector<Entry> entries_;
    qint64 budget_;
    qint64 bytes_ = 0;
    quint64 clock_ = 0;
    quint64 renders_ = 0;
    quint64 cacheGeneration_ = 0;
    bool generationSeen_ = false;
};

}  // namespace tav
