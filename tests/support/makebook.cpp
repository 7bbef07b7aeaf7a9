// tav-makebook OUT.tvx: writes a small real book for the README screenshot (scripts/
// screenshot.sh) through the program's own model and document writer: four photos made in
// code and added to the photo list as the photo selection frame adds them, placed on the
// spread of pages 2-3 and on the cover, with vertical Japanese text, rectangles and an
// ellipse.
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>

#include "book/booktype.h"
#include "document/form2.h"
#include "feedback/userfeedback.h"
#include "imaging/jpeg.h"
#include "support/fixtures.h"

namespace {

// A landscape picture: sky, sun, hills and water in the given light.
QImage scenery(int w, int h, int seed) {
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient sky(0, 0, 0, h);
    const QColor tops[] = {QColor(70, 130, 210), QColor(240, 150, 90), QColor(90, 170, 220),
                           QColor(40, 60, 120)};
    sky.setColorAt(0, tops[seed % 4]);
    sky.setColorAt(1, QColor(250, 235, 200));
    p.fillRect(img.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 240, 160));
    p.drawEllipse(QPointF(w * (0.2 + 0.2 * seed), h * 0.25), h * 0.09, h * 0.09);
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath hills;
        hills.moveTo(0, h);
        for (int x = 0; x <= w; x += w / 16)
            hills.lineTo(x, h * (0.55 + 0.1 * layer) -
                                h * 0.08 * std::sin((x + seed * 97.0 + layer * 53.0) / w * 9.0));
        hills.lineTo(w, h);
        p.setBrush(QColor(60 + 30 * layer, 120 + 25 * layer - 10 * seed, 70 + 10 * layer));
        p.drawPath(hills);
    }
    p.setBrush(QColor(60, 120, 180, 180));
    p.drawRect(QRectF(0, h * 0.85, w, h * 0.15));
    return img;
}

tav::TItemStatus shape(int kind, int cx, int cy, int w, int h, std::uint32_t colour) {
    tav::TItemStatus it = tav::test::makeItem(kind, cx, cy, w, h);
    it.color = it.lineColor = colour;
    return it;
}

tav::TItemStatus verticalText(int cx, int cy, const QString& text, int size) {
    tav::TItemStatus it;
    it.kind = tav::kText;
    it.fontName = QStringLiteral("@ＭＳ Ｐ明朝");
    it.align = tav::kAlignStartV;
    it.text = text;
    it.fontSize = size;
    it.linePitch = size * 3 / 2;
    it.lineCount = 1;
    it.color = 0x00303030;
    it.centerX = cx;
    it.centerY = cy;
    it.width = size;
    it.height = size * static_cast<int>(text.size());
    return it;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tav-makebook OUT.tvx\n");
        return 2;
    }
    const QString out = QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir tmp;
    tav::RecordingFeedback fb;
    tav::TForm2 f(fb, tmp.path() + QStringLiteral("/tav_backup_editor"));
    f.book().bookTypeName = QStringLiteral("Basic");
    f.book().bookCodeFromType(f.book().bookTypeName);
    f.rebuildFromWorkFolder();

    for (int i = 0; i < 4; ++i) {
        const QString path = tmp.path() + QStringLiteral("/photo%1.jpg").arg(i + 1);
        const bool portrait = i == 3;
        if (!tav::saveJpeg(path, scenery(portrait ? 900 : 1200, portrait ? 1200 : 800, i), 90) ||
            !f.FileExtSub(path, 0)) {
            std::fprintf(stderr, "tav-makebook: photo %d not added\n", i + 1);
            return 1;
        }
    }
    const tav::BookSizes sizes = tav::bookTypeSizes(f.book().bookTypeName);
    const int W = sizes.innerWidth, H = sizes.innerHeight;
    const int half = (W - tav::bookTypeSpine(f.book().bookTypeName)) / 2;

    // Places photo `row` on the current page with its centre and width (its shape kept).
    auto place = [&](int row, int cx, int cy, int width) {
        f.photos().photoStripRow = row;
        f.addImg(0, 0);
        tav::TItemStatus& it = f.list().items.back();
        it.height = tav::Round(double(it.height) * width / it.width);
        it.width = width;
        it.centerX = cx;
        it.centerY = cy;
    };

    // The cover: a photo, the title in vertical text and a frame around both.
    f.switchToPage(0, tav::kSideKeep);
    place(0, -sizes.coverWidth / 5, 0, sizes.coverWidth / 2);
    // The frame first: items later in the list are drawn over it.
    f.list().items.push_back(shape(tav::kRectangle, sizes.coverWidth / 4, 0, 420,
                                   sizes.coverHeight * 2 / 3, 0x00E0F0F8));
    f.list().items.push_back(
        verticalText(sizes.coverWidth / 4, 0, QStringLiteral("夏の海辺"), 160));
    if (!f.PbfSave(tav::kPageFolder)) return 1;

    // Pages 2-3: two photos on the left page; a photo, the vertical caption, a rectangle and
    // an ellipse on the right.
    f.switchToPage(2, 1);
    place(1, -half, -H / 5, W * 7 / 10);
    place(2, -half, H / 4, W * 7 / 10);
    f.book().pageSide = 2;
    place(3, half - W / 8, -H / 8, W / 2);
    f.list().items.push_back(
        verticalText(half + W * 3 / 10, -H / 8, QStringLiteral("波の音を聞きながら"), 90));
    f.list().items.push_back(
        shape(tav::kRectangle, half - W / 5, H * 3 / 10, W * 3 / 10, H / 6, 0x0040A0E0));
    f.list().items.push_back(
        shape(tav::kEllipse, half + W / 5, H * 3 / 10, W / 4, H / 6, 0x004080F0));
    if (!f.PbfSave(tav::kPageFolder)) return 1;

    const int status = f.writeDocument(out);
    if (status != 0) {
        std::fprintf(stderr, "tav-makebook: writing %s failed (%d)\n", argv[1], status);
        return 1;
    }
    return 0;
}
