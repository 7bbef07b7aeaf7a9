// The photo selection frame over a real model: a temporary folder of real JPEGs (one of them
// corrupt) is browsed, files are selected with the mouse and added with the add button, and
// found in the grid and the photo store; folders are entered by double-click, left with the
// up button and typed into the folder box; deleting is refused while a page holds a picture.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "imaging/jpeg.h"
#include "picker/photoselectframe.h"
#include "picker/pickerhost.h"
#include "picker/pickerviews.h"
#include "picker/thumbnailservice.h"
#include "support/fixtures.h"

namespace tav::test {
namespace {

QImage texture(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb((x * 5) & 255, (y * 3) & 255, 90));
    return img;
}

class PickerFrameTest : public ModelTest {
  protected:
    QString photos;
    std::unique_ptr<Form2PickerHost> host;
    std::unique_ptr<PhotoSelectFrame> frame;
    QListView* browser = nullptr;
    QTableView* grid = nullptr;

    void SetUp() override {
        photos = tmp.path() + "/photos";
        QDir().mkpath(photos + "/Trip");
        ASSERT_TRUE(saveJpeg(photos + "/a.jpg", texture(640, 480), 90));
        ASSERT_TRUE(saveJpeg(photos + "/b.jpg", texture(300, 400), 90));
        ASSERT_TRUE(saveJpeg(photos + "/Trip/inner.jpg", texture(320, 240), 90));
        ASSERT_TRUE(writeFile(photos + "/broken.jpg", QByteArray(2000, 'x')));
        ASSERT_TRUE(writeFile(photos + "/notes.txt", "hello"));
        host = std::make_unique<Form2PickerHost>(*f);
        frame = std::make_unique<PhotoSelectFrame>(*host);
        frame->resize(1200, 700);
        ASSERT_TRUE(open(photos));
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        browser = frame->findChild<QListView*>("ImgListView1");
        grid = frame->findChild<QTableView*>("Grid1");
        ASSERT_TRUE(browser && grid);
    }
    void TearDown() override { frame.reset(); }

    // Opens a folder and waits for its listing.
    bool open(const QString& path) {
        const bool asked = frame->openFolder(path);
        settle();
        return asked;
    }
    // Waits until a listing asked for (by a click, a key or a call) has arrived.
    void settle() {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !frame->listingPending(); }, 20000));
    }

    int indexOf(const QString& name) const {
        for (int i = 0; i < frame->itemCount(); ++i)
            if (frame->item(i).name == name) return i;
        return -1;
    }
    QPoint centreOf(int row) const {
        return browser->visualRect(browser->model()->index(row, 0)).center();
    }
    void click(int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, mods, centreOf(row));
    }
    void clickAdd() {
        auto* add = frame->findChild<AddButtonWidget*>("photoAdd");
        ASSERT_NE(add, nullptr);
        QTest::mouseClick(add, Qt::LeftButton, Qt::NoModifier,
                          AddButtonWidget::pictureRect().center());
    }
    // The busy box text shown when each copy starts (FileExtSub shows the box).
    QStringList textsDuringCopies() const {
        QStringList out;
        QString text;
        for (const auto& e : fb.events) {
            if (e.kind == "busyText") text = e.text;
            if (e.kind == "busyOn") out << text;
        }
        return out;
    }
};

TEST_F(PickerFrameTest, ListsTheFolderAndShowsEveryThumbnailDespiteACorruptFile) {
    QStringList names;
    for (int i = 0; i < frame->itemCount(); ++i) names << frame->item(i).name;
    EXPECT_EQ(names, (QStringList{"Trip", "a.jpg", "b.jpg", "broken.jpg", "notes.txt"}));
    // Three photos: two thumbnails and the placeholder for the corrupt one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->thumbnailsShown() == 3; }, 20000));
    EXPECT_EQ(frame->thumbnailsShown(), 3);
    auto state = [&](const QString& n) {
        return browser->model()
            ->index(indexOf(n), 0)
            .data(PickerFolderModel::ThumbStateRole)
            .toInt();
    };
    EXPECT_EQ(state("a.jpg"), PickerFolderModel::ThumbShown);
    EXPECT_EQ(state("b.jpg"), PickerFolderModel::ThumbShown);
    EXPECT_EQ(state("broken.jpg"), PickerFolderModel::ThumbFailed);
    EXPECT_EQ(state("Trip"), PickerFolderModel::NoThumb);
    const QImage a = browser->model()
                         ->index(indexOf("a.jpg"), 0)
                         .data(PickerFolderModel::ThumbRole)
                         .value<QImage>();
    EXPECT_EQ(a.size(), QSize(84, 63));
    // The cache of this folder is in the work folder's "thumb".
    ASSERT_TRUE(frame->thumbnails().waitForIdle(20000));
    EXPECT_FALSE(QDir(workPath("thumb")).entryList(QDir::Files).isEmpty());
}

TEST_F(PickerFrameTest, SelectedFilesAreAddedToTheGridAndTheStore) {
    click(indexOf("Trip"));
    click(indexOf("a.jpg"), Qt::ControlModifier);
    click(indexOf("b.jpg"), Qt::ControlModifier);
    EXPECT_EQ(frame->firstSelectedKind(), PickerKind::Folder);
    EXPECT_EQ(frame->addButton().state, AddButtonState::Idle);  // the first selected is a folder
    fb.clear();
    clickAdd();

    EXPECT_EQ(f->photos().gaCount(), 2);
    EXPECT_TRUE(f->document().modified);
    EXPECT_TRUE(QFileInfo::exists(f->photoStorePath() + "/0_.jpg"));
    EXPECT_TRUE(QFileInfo::exists(f->photoStorePath() + "/t1_.bmp"));
    EXPECT_EQ(f->photos().photoList[1].width * 4,
              f->photos().photoList[1].height * 3);  // b: 300 x 400
    // 1/3 while the first copy runs, 2/3 during the second.
    EXPECT_EQ(textsDuringCopies(), (QStringList{"読み込み中...1/3", "読み込み中...2/3"}));
    EXPECT_EQ(fb.count("progressStart"), 1);
    EXPECT_EQ(fb.count("progressStep"), 2);
    EXPECT_EQ(fb.count("progressHide"), 1);
    // The folder was deselected, the two files stay selected.
    EXPECT_FALSE(frame->isSelected(indexOf("Trip")));
    EXPECT_TRUE(frame->isSelected(indexOf("a.jpg")));
    EXPECT_TRUE(frame->isSelected(indexOf("b.jpg")));
    EXPECT_EQ(frame->addButton().state, AddButtonState::Ready);
    // The grid: one row of four cells, the photos in its first two.
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(), "写真 1");
    EXPECT_EQ(grid->model()->index(0, 1).data(Qt::AccessibleTextRole).toString(), "写真 2");
    EXPECT_FALSE(grid->model()->index(0, 2).data(Qt::AccessibleTextRole).isValid());
    // Drawn: photo 1 (decoded at 320 x 240) fills exactly its picture rectangle (5, 19, 84, 79)
    // of the first cell; the third cell is empty.
    ASSERT_EQ(f->photos().photoList[0].width, 320);
    const QImage shot = grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb white = qRgb(255, 255, 255);
    const struct {
        int x, y;
        bool inside;
    } probes[] = {{5, 19, true},  {83, 78, true},  {44, 49, true},  {4, 19, false},
                  {5, 18, false}, {84, 78, false}, {83, 79, false}, {2 * 89 + 44, 49, false}};
    for (const auto& p : probes)
        EXPECT_EQ(shot.pixel(p.x, p.y) != white, p.inside) << p.x << "," << p.y;
}

TEST_F(PickerFrameTest, ArrowsTakeTheColourOfTheAddButtonsState) {
    auto arrowPixels = [&](QPoint at) {
        QList<QRgb> out;
        for (const char* n : {"Image2", "Image3", "Image36"}) {
            auto* a = frame->findChild<ArrowWidget*>(n);
            EXPECT_NE(a, nullptr) << n;
            if (a) out << a->grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(at);
        }
        return out;
    };
    const QRgb cream = qRgb(255, 251, 240), idle = qRgb(246, 242, 231), ready = qRgb(201, 201, 201);
    EXPECT_EQ(arrowPixels({15, 18}), (QList<QRgb>{idle, idle, idle}));
    click(indexOf("a.jpg"));
    EXPECT_EQ(arrowPixels({15, 18}), (QList<QRgb>{ready, ready, ready}));
    EXPECT_EQ(arrowPixels({1, 0}), (QList<QRgb>{ready, ready, ready}));  // a corner of the polygon
    EXPECT_EQ(arrowPixels({29, 18}), (QList<QRgb>{ready, ready, ready}));  // its tip
    EXPECT_EQ(arrowPixels({29, 0}), (QList<QRgb>{cream, cream, cream}));   // outside: cream
    EXPECT_EQ(arrowPixels({0, 0}), (QList<QRgb>{cream, cream, cream}));    // the cut corner
    click(indexOf("Trip"));
    EXPECT_EQ(arrowPixels({15, 18}), (QList<QRgb>{idle, idle, idle}));
}

TEST_F(PickerFrameTest, DoubleClickAddsAFileAndEntersAFolder) {
    click(indexOf("a.jpg"));
    QTest::mouseDClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier,
                       centreOf(indexOf("a.jpg")));
    EXPECT_EQ(f->photos().gaCount(), 1);

    click(indexOf("Trip"));
    QTest::mouseDClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier,
                       centreOf(indexOf("Trip")));
    settle();
    EXPECT_EQ(frame->currentFolder(), QDir(photos).absoluteFilePath("Trip"));
    ASSERT_EQ(frame->itemCount(), 1);
    EXPECT_EQ(frame->item(0).name, "inner.jpg");

    // Up one folder: back, with the history holding each folder once, newest new on top.
    click(0);
    EXPECT_EQ(frame->addButton().state, AddButtonState::Ready);
    QTest::mouseClick(frame->findChild<QToolButton*>("Label1"), Qt::LeftButton);
    settle();
    EXPECT_EQ(frame->currentFolder(), QDir(photos).absolutePath());
    EXPECT_EQ(frame->addButton().state, AddButtonState::Idle);
    auto* box = frame->findChild<QComboBox*>("ComboBox3");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), QDir(photos).absoluteFilePath("Trip"));
    EXPECT_EQ(box->currentIndex(), 1);
    EXPECT_EQ(box->currentText(), QDir(photos).absolutePath());
}

TEST_F(PickerFrameTest, FolderBoxEnterOpensTypedPathAndMissingOneStays) {
    auto* box = frame->findChild<QComboBox*>("ComboBox3");
    ASSERT_NE(box, nullptr);
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), photos + "/Trip/");
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    settle();
    EXPECT_EQ(frame->currentFolder(), QDir(photos).absoluteFilePath("Trip"));
    EXPECT_EQ(box->count(), 2);  // Enter was swallowed: no entry of the box's own

    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), photos + "/gone");
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(frame->listingPending());
    EXPECT_EQ(frame->currentFolder(), QDir(photos).absoluteFilePath("Trip"));

    // Choosing a history entry opens it.
    box->setCurrentIndex(1);
    emit box->activated(1);
    settle();
    EXPECT_EQ(frame->currentFolder(), QDir(photos).absolutePath());
}

TEST_F(PickerFrameTest, The151stPhotoIsRefused) {
    // 149 photos in the list (entries only), then three files offered: one is added.
    f->photos().photoList.resize(149, TThumbnailInfo{"写真", false, 40, 30});
    ASSERT_TRUE(saveJpeg(photos + "/c.jpg", texture(200, 150), 90));
    ASSERT_TRUE(open(photos));
    click(indexOf("a.jpg"));
    click(indexOf("b.jpg"), Qt::ShiftModifier);
    click(indexOf("c.jpg"), Qt::ControlModifier);
    fb.clear();
    clickAdd();
    EXPECT_EQ(f->photos().gaCount(), 150);
    EXPECT_EQ(fb.messages(), QStringList{"最大数を超えました"});
    EXPECT_EQ(frame->addButton().state, AddButtonState::Pressed);
    EXPECT_EQ(grid->model()->rowCount(), 38);
}

TEST_F(PickerFrameTest, DeleteFollowsTheGridAndIsRefusedWhileAPageHoldsAPicture) {
    click(indexOf("a.jpg"));
    click(indexOf("b.jpg"), Qt::ControlModifier);
    clickAdd();
    ASSERT_EQ(f->photos().gaCount(), 2);
    auto* del = frame->findChild<DeleteButtonWidget*>("L11");
    ASSERT_NE(del, nullptr);
    const QPoint cell1 = grid->visualRect(grid->model()->index(0, 1)).center();
    const QPoint cell2 = grid->visualRect(grid->model()->index(0, 2)).center();

    // The empty cell after the last photo: nothing to delete.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell2);
    EXPECT_EQ(frame->deleteButton().look, DeleteLook::Idle);
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(f->photos().gaCount(), 2);

    // A page holding a picture: the warning, nothing deleted.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell1);
    EXPECT_EQ(frame->deleteButton().look, DeleteLook::Ready);
    QDir().mkpath(workPath("3"));
    ASSERT_TRUE(writeFile(workPath("3/1.bmp"), "x"));
    fb.clear();
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(f->photos().gaCount(), 2);
    ASSERT_EQ(fb.messages().size(), 1);
    EXPECT_TRUE(fb.messages()[0].startsWith("デザイン中は画像/写真を削除できません。"));

    // No page picture: photo 2 goes, and its now empty cell gives the idle look.
    QFile::remove(workPath("3/1.bmp"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell1);
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(f->photos().gaCount(), 1);
    EXPECT_FALSE(QFileInfo::exists(f->photoStorePath() + "/1_.jpg"));
    EXPECT_EQ(frame->deleteButton().look, DeleteLook::Idle);
}

TEST_F(PickerFrameTest, AListingArrivingDuringAnAddLeavesTheRunAndTheNewFolderIntact) {
    click(indexOf("a.jpg"));
    click(indexOf("b.jpg"), Qt::ControlModifier);
    click(indexOf("notes.txt"), Qt::ControlModifier);
    // Another folder asked for; its listing arrives while the window paints between copies.
    ASSERT_TRUE(frame->openFolder(photos + "/Trip"));
    frame->photoAddClick();
    settle();
    EXPECT_EQ(f->photos().gaCount(), 2);
    EXPECT_EQ(frame->currentFolder(), QDir(photos).absoluteFilePath("Trip"));
    ASSERT_EQ(frame->itemCount(), 1);
    EXPECT_EQ(frame->firstSelected(), -1);
}

TEST_F(PickerFrameTest, EveryControlHasAnAccessibleName) {
    for (QWidget* w : frame->findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith("qt_")) continue;
        if (w->objectName().startsWith("Panel") || w->objectName() == "Imgnav")
            continue;  // layout only
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
    }
    EXPECT_EQ(frame->findChild<QToolButton*>("Label1")->toolTip(), "1つ上のフォルダへ");
}

}  // namespace
}  // namespace tav::test
