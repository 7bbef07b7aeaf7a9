// The photo strip DG: cells drawn from the photo store's thumbnail files, the current row
// following a drag over the strip, drops and keys placing the photo, clicks.
#include <gtest/gtest.h>

#include <QDragMoveEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "imaging/bmp.h"
#include "navigator/photostrip.h"

namespace tav::test {
namespace {

struct FakeStripHost : PhotoStripHost {
    QString folder;
    TInfos photos;
    int clicks = 0, row = -1;
    std::vector<int> placed;

    int photoCount() const override { return int(photos.size()); }
    TThumbnailInfo photoEntry(int i) const override { return photos[size_t(i)]; }
    QString photoStoreFolder() const override { return folder; }
    void photoStripRowChanged(int r) override { row = r; }
    void photoStripClicked() override { ++clicks; }
    void placePhoto(int row) override { placed.push_back(row); }
};

constexpr QRgb kThumbColour = 0xFF20A040;

class PhotoStripTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        host.folder = dir.path();
        // Ten landscape photos; photo 1 has no thumbnail file, photo 2 no size.
        for (int i = 0; i < 10; ++i) {
            host.photos.push_back({QStringLiteral("写真"), false, i == 2 ? 0 : 400, 300});
            if (i == 1) continue;
            QImage thumb(80, 60, QImage::Format_RGB32);
            thumb.fill(kThumbColour);
            ASSERT_TRUE(writeBmpFile(dir.filePath(QStringLiteral("t%1_.bmp").arg(i)), thumb));
        }
        strip = std::make_unique<PhotoStrip>(host);
        strip->refreshPhotoStrip();
        strip->resize(strip->width(), 4 * 98 + 2 * strip->frameWidth());
        strip->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(strip.get()));
    }

    // Sends a drag of `data` entering the strip and moving over it at y (viewport pixels), as
    // the application delivers them (moves go to the widget that accepted the entry); returns
    // whether the move was accepted.
    bool dragOver(int y, const QMimeData& data) {
        QDragEnterEvent enter(QPoint(20, 1), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(strip->viewport(), &enter);
        QDragMoveEvent move(QPoint(20, y), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(strip->viewport(), &move);
        return move.isAccepted();
    }

    QTemporaryDir dir;
    FakeStripHost host;
    std::unique_ptr<PhotoStrip> strip;
};

TEST_F(PhotoStripTest, DragOverTheStripMakesTheRowUnderThePointerCurrentWithoutScrolling) {
    strip->setTopRow(2);
    ASSERT_EQ(strip->topRow(), 2);
    // The view shows row 2 at the top, so the row picked is the row drawn under the pointer.
    EXPECT_EQ(strip->indexAt(QPoint(20, 300)).row(), 5);
    EXPECT_EQ(strip->visualRect(strip->model()->index(5, 0)), QRect(0, 3 * 98, 89, 98));
    const auto data = PhotoStrip::makeDragData();
    struct Step {
        int y, row;
    };
    const Step steps[] = {
        {300, 5},  // fourth visible row with row 2 at the top
        {0, 5},    // y = 0 changes nothing
        {50, 2},
        {390, 5},  // still the fourth visible row (y div 98 = 3)
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(dragOver(s.y, *data));
        EXPECT_EQ(strip->currentRow(), s.row) << s.y;
        EXPECT_EQ(host.row, s.row) << s.y;  // the model's DG.Row follows
        EXPECT_EQ(strip->topRow(), 2) << s.y;
    }
    // Past the last photo the row stays.
    strip->setTopRow(6);
    const int top = strip->topRow();
    EXPECT_TRUE(dragOver(98 * (10 - top) + 10, *data));
    EXPECT_EQ(strip->currentRow(), 5);
    // A drag of anything else is refused and changes nothing.
    QMimeData text;
    text.setText(QStringLiteral("7"));
    EXPECT_FALSE(dragOver(100, text));
    EXPECT_EQ(strip->currentRow(), 5);
}

TEST_F(PhotoStripTest, DropOnTheStripAndReturnPlaceTheCurrentPhoto) {
    strip->setCurrentRow(3);
    const auto data = PhotoStrip::makeDragData();
    ASSERT_TRUE(dragOver(-1, *data));
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(strip->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    strip->setFocus();
    QTest::keyClick(strip.get(), Qt::Key_Down);
    QTest::keyClick(strip.get(), Qt::Key_Return);
    EXPECT_EQ(host.placed, (std::vector<int>{3, 4}));
}

TEST_F(PhotoStripTest, ClickChoosesTheRowAndGoesBackToTheSelectTool) {
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, QPoint(40, 98 + 40));
    EXPECT_EQ(strip->currentRow(), 1);
    EXPECT_EQ(host.clicks, 1);
}

TEST_F(PhotoStripTest, CellsShowThumbnailCaptionAndTheCurrentRowFrame) {
    EXPECT_EQ(strip->viewport()->width(), 89);
    strip->setCurrentRow(0);
    const QImage shot = strip->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Row 0: picture 400 x 300 -> (5, 19)-(84, 79); a blue frame 2 pixels wide on the cell.
    EXPECT_EQ(shot.pixel(44, 49), kThumbColour);
    EXPECT_EQ(shot.pixel(5, 19), kThumbColour);
    EXPECT_EQ(shot.pixel(4, 19), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(84, 49), qRgb(255, 255, 255));
    for (QPoint p : {QPoint(0, 0), QPoint(1, 1), QPoint(88, 50), QPoint(44, 96)})
        EXPECT_EQ(shot.pixel(p), qRgb(0, 0, 255)) << p.x() << "," << p.y();
    EXPECT_EQ(shot.pixel(2, 2), qRgb(255, 255, 255));
    // The caption writes grey somewhere in the bottom 13 pixels, from x = 5.
    bool grey = false;
    for (int y = 98 - 13; y < 98 - 2; ++y)
        for (int x = 5; x < 60; ++x) grey |= qRed(shot.pixel(x, y)) < 200;
    EXPECT_TRUE(grey);
    // Row 1 (no thumbnail file) and row 2 (no size) stay white, caption and all.
    for (int row : {1, 2})
        for (QPoint p : {QPoint(44, 49), QPoint(10, 90)})
            EXPECT_EQ(shot.pixel(p + QPoint(0, 98 * row)), qRgb(255, 255, 255)) << row;
    // Row 3: the picture without the frame.
    EXPECT_EQ(shot.pixel(44, 3 * 98 + 49), kThumbColour);
    EXPECT_EQ(shot.pixel(0, 3 * 98), qRgb(255, 255, 255));
}

TEST_F(PhotoStripTest, RefreshFollowsTheListAndKeepsTheRowInRange) {
    strip->setCurrentRow(9);
    host.photos.resize(4);
    strip->refreshPhotoStrip();
    EXPECT_EQ(strip->model()->rowCount(), 4);
    EXPECT_EQ(strip->currentRow(), 3);
    host.photos.assign(150, {QStringLiteral("画像"), true, 300, 400});
    strip->refreshPhotoStrip();
    EXPECT_EQ(strip->model()->rowCount(), 150);
    EXPECT_EQ(strip->model()->index(149, 0).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("画像 150"));
}

}  // namespace
}  // namespace tav::test
