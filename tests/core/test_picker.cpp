// Rules of the photo selection frame: listing and order, item texts, the add and delete button
// states, the folder box, the add loop with its limit, the grid's cell geometry and the check
// that pages hold pictures.
#include <QDir>
#include <QFile>

#include "picker/pickerrules.h"
#include "support/fixtures.h"

namespace tav::test {
namespace {

// Builds an entry in memory, with no file behind it. The path is the name under /f/, and the add
// loop tests spell that prefix out when they compare or refuse paths, so changing it here breaks
// them.
PickerEntry entry(const QString& name, PickerKind kind, qint64 size = 0) {
    PickerEntry e;
    e.name = name;
    e.path = QStringLiteral("/f/") + name;
    e.kind = kind;
    e.size = size;
    return e;
}

TEST(PickerListing, KindsByExtensionMatchThePhotoStore) {
    const struct {
        const char* name;
        PickerKind kind;
    } cases[] = {
        {"a.jpg", PickerKind::Jpeg},   {"A.JPG", PickerKind::Jpeg},
        {"b.bmp", PickerKind::Bitmap}, {"B.Bmp", PickerKind::Bitmap},
        {"c.jpeg", PickerKind::Other},  // the store takes only .jpg
        {"jpg", PickerKind::Other},    {"d.jpg.txt", PickerKind::Other},
        {"e.png", PickerKind::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pickerKindOfFile(QString::fromLatin1(c.name)), c.kind) << c.name;
}

// Uses a real temporary folder, since links and hidden names can't be checked with entries built
// in memory.
TEST(PickerListing, FoldersFirstThenNaturalCaseFreeOrderHiddenLeftOut) {
    QTemporaryDir tmp;
    const QString root = tmp.path();
    for (const char* d : {"zeta", "Alpha", ".hiddendir"}) QDir(root).mkdir(QString::fromLatin1(d));
    for (const char* f :
         {"IMG_10.jpg", "img_2.JPG", "IMG_1.jpg", "b.bmp", "notes.txt", ".secret.jpg", "a.jpg"})
        ASSERT_TRUE(writeFile(root + QLatin1Char('/') + QString::fromLatin1(f), "x"));
    // A symbolic link to a folder is listed as a folder.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/zeta"), root + QStringLiteral("/link")));

    const auto list = listPickerFolder(root);
    ASSERT_TRUE(list.has_value());
    QStringList names;
    for (const PickerEntry& e : *list) names << e.name;
    // Folders form the first block and files the second, each sorted by itself. Digit runs compare
    // as numbers and case is ignored, so IMG_1, img_2 and IMG_10 follow each other; a plain string
    // sort would put IMG_10 ahead of img_2. The two names starting with a dot are missing.
    EXPECT_EQ(names, (QStringList{"Alpha", "link", "zeta", "a.jpg", "b.bmp", "IMG_1.jpg",
                                  "img_2.JPG", "IMG_10.jpg", "notes.txt"}));
    // The indexes here and below rely on the exact order checked above: 1 is the link, 3 is a.jpg,
    // 4 is b.bmp, 5 is IMG_1.jpg and 8 is notes.txt. A new file in the folder shifts them.
    EXPECT_EQ((*list)[1].kind, PickerKind::Folder);
    EXPECT_EQ((*list)[5].kind, PickerKind::Jpeg);
    EXPECT_EQ((*list)[4].kind, PickerKind::Bitmap);
    EXPECT_EQ((*list)[8].kind, PickerKind::Other);
    // Each file was written with the single byte "x".
    EXPECT_EQ((*list)[3].size, 1);
    EXPECT_EQ((*list)[3].path, QDir(root).absoluteFilePath(QStringLiteral("a.jpg")));
}

// A path that can't be listed, because it is absent or is a plain file, gives no value. That
// differs from a listing with nothing in it, so callers must test the optional before using the
// entries.
TEST(PickerListing, MissingFolderIsNoListing) {
    QTemporaryDir tmp;
    EXPECT_FALSE(listPickerFolder(tmp.path() + QStringLiteral("/gone")).has_value());
    ASSERT_TRUE(writeFile(tmp.path() + QStringLiteral("/file"), "x"));
    EXPECT_FALSE(listPickerFolder(tmp.path() + QStringLiteral("/file")).has_value());
    const auto empty = listPickerFolder(tmp.path() + QStringLiteral("/"));
    ASSERT_TRUE(empty.has_value());
    // The one entry is the file written above; the trailing slash on the folder path does no harm.
    EXPECT_EQ(empty->size(), 1u);
}

// Digit runs compare by value: a02 comes before a3 because 2 < 3, and x9y before x10 because 9 <
// 10 settles it before the y is looked at. Where the values are equal, as with 0 and 00, a
// tie-break still has to pick one side.
TEST(PickerListing, NaturalOrderEdgeCases) {
    const struct {
        const char* a;
        const char* b;
    } lessPairs[] = {
        {"a2", "a10"},
        {"a02", "a3"},
        {"a", "a1"},
        {"A", "b"},
        {"a", "B"},
        {"x9y", "x10"},
        // Equal but for case: decided by code units, so the order is total.
        {"B", "b"},
        {"0", "00"},
    };
    // Each pair is tried both ways round. A comparison that answered true for both would pass the
    // first check alone, yet it would break the strict ordering that sorting needs.
    for (const auto& p : lessPairs) {
        const auto a = entry(QString::fromLatin1(p.a), PickerKind::Other);
        const auto b = entry(QString::fromLatin1(p.b), PickerKind::Other);
        EXPECT_TRUE(pickerLess(a, b)) << p.a << " < " << p.b;
        EXPECT_FALSE(pickerLess(b, a)) << p.b << " !< " << p.a;
    }
    // Kind outweighs name: a folder called z still sorts before a photo called a.
    EXPECT_TRUE(pickerLess(entry("z", PickerKind::Folder), entry("a", PickerKind::Jpeg)));
}

// Sizes are rounded up to whole KB: 1 byte and 1024 bytes both give 1 KB, 1025 gives 2 KB, and 0
// stays 0 KB. A folder shows no size even when its entry carries one, here 4096. For other files
// the type line is the last extension in capitals, or the bare word for a file when there is none.
TEST(PickerText, ThreeLinesPerKind) {
    const struct {
        PickerEntry e;
        const char* type;
        const char* size;
    } cases[] = {
        {entry("Trip", PickerKind::Folder, 4096), "ファイル フォルダー", ""},
        {entry("p.jpg", PickerKind::Jpeg, 1), "JPEG イメージ", "1 KB"},
        {entry("p.bmp", PickerKind::Bitmap, 1024), "ビットマップ イメージ", "1 KB"},
        {entry("read.me.txt", PickerKind::Other, 1025), "TXT ファイル", "2 KB"},
        {entry("Makefile", PickerKind::Other, 0), "ファイル", "0 KB"},
        {entry("big.mov", PickerKind::Other, 1234LL * 1024 * 1024), "MOV ファイル", "1,263,616 KB"},
    };
    for (const auto& c : cases) {
        const PickerItemText t = pickerItemText(c.e);
        EXPECT_EQ(t.name, c.e.name);
        // The expected texts are UTF-8 literals with Japanese characters, so fromLatin1, used
        // elsewhere for plain names, would garble them.
        EXPECT_EQ(t.typeName, QString::fromUtf8(c.type)) << c.e.name.toStdString();
        EXPECT_EQ(t.sizeText, QString::fromUtf8(c.size)) << c.e.name.toStdString();
    }
    // These two values sit on either side of the point where the thousands separator appears.
    EXPECT_EQ(pickerSizeText(999 * 1024), QStringLiteral("999 KB"));
    EXPECT_EQ(pickerSizeText(1000 * 1024), QStringLiteral("1,000 KB"));
}

TEST(PickerText, LineRectangles) {
    const QRect icon(10, 20, 300, 84);
    EXPECT_EQ(pickerTextLineRect(icon, 84, 0), QRect(QPoint(102, 20), QPoint(301, 35)));
    EXPECT_EQ(pickerTextLineRect(icon, 84, 2), QRect(QPoint(102, 52), QPoint(301, 67)));
}

// ---- add button ---------------------------------------------------------------------------

TEST(PickerAddButton, StatesColoursAndFrames) {
    using S = AddButtonState;
    const QRgb cream = qRgb(246, 242, 231), grey = qRgb(201, 201, 201), blue = qRgb(179, 179, 243);
    const QRgb white = qRgb(255, 255, 255);
    // One step stands for one call on the button, so a case reads as a short script of what the
    // user does.
    enum Step { ChooseImage, ChooseFolder, ChooseNone, Enter, Leave, Down, Up };
    const struct {
        std::vector<Step> steps;
        S state;
        // State, arrow, frame and pen are checked separately because they don't move together. The
        // pen follows the choice alone, white for an image and cream otherwise, while a press
        // changes the frame but leaves the arrow colour as it was. Releasing resets the frame yet
        // the state stays Pressed until the pointer leaves.
        QRgb arrow;
        int frame;
        QRgb pen;
    } cases[] = {
        {{}, S::Idle, cream, 0, cream},
        {{ChooseImage}, S::Ready, grey, 0, white},
        {{ChooseImage, ChooseFolder}, S::Idle, cream, 0, cream},
        {{ChooseNone}, S::Idle, cream, 0, cream},
        {{ChooseImage, Enter}, S::Hover, blue, 1, white},
        {{Enter}, S::Idle, cream, 0, cream},  // hover only over a ready button
        {{ChooseImage, Enter, Leave}, S::Ready, grey, 0, white},
        {{ChooseImage, Down}, S::Pressed, grey, 2, white},  // arrows unchanged
        {{ChooseImage, Down, Up}, S::Pressed, grey, 0, white},
        {{ChooseImage, Down, Up, Leave}, S::Ready, grey, 0, white},
        {{ChooseImage, Down, Enter}, S::Pressed, grey, 2, white},  // hover only from ready
        // A press under the pointer meets the hover state, which stays; only the frame moves.
        {{ChooseImage, Enter, Down}, S::Hover, blue, 2, white},
        {{ChooseImage, Enter, Down, Up, Leave}, S::Ready, grey, 0, white},
        {{Down}, S::Idle, cream, 2, cream},  // frame 2 in any state
        {{Down, Up}, S::Idle, cream, 0, cream},
        {{ChooseImage, Enter, Leave, Leave}, S::Ready, grey, 0, white},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        AddButton b;
        // Every case gets a new button put into the idle look, so no state leaks between scripts.
        // The case without steps checks this starting point itself.
        b.setIdle();
        for (Step s : cases[k].steps) {
            switch (s) {
                case ChooseImage:
                    b.choose(PickerKind::Jpeg);
                    break;
                case ChooseFolder:
                    b.choose(PickerKind::Folder);
                    break;
                case ChooseNone:
                    // An empty optional means that nothing is selected, and the button treats it
                    // like a folder.
                    b.choose(std::nullopt);
                    break;
                case Enter:
                    b.mouseEnter();
                    break;
                case Leave:
                    b.mouseLeave();
                    break;
                case Down:
                    b.mouseDown();
                    break;
                case Up:
                    b.mouseUp();
                    break;
            }
        }
        EXPECT_EQ(b.state, cases[k].state) << "case " << k;
        EXPECT_EQ(b.arrowColor, cases[k].arrow) << "case " << k;
        EXPECT_EQ(b.pictureFrame, cases[k].frame) << "case " << k;
        EXPECT_EQ(b.penColor, cases[k].pen) << "case " << k;
    }
    // The colours per state are a separate set from the arrow colours in the table above: idle
    // gives 255, 251, 240 here but 246, 242, 231 for the arrow. The two can't be merged into one
    // constant.
    EXPECT_EQ(addButtonStateColor(S::Idle), qRgb(255, 251, 240));
    EXPECT_EQ(addButtonStateColor(S::Ready), qRgb(90, 90, 90));
    EXPECT_EQ(addButtonStateColor(S::Hover), qRgb(128, 128, 192));
    EXPECT_EQ(addButtonStateColor(S::Pressed), qRgb(143, 143, 255));
}

// Vector equality also fixes the starting point and direction of the outline, not just its shape.
// The arrow is symmetric about y = 18: (29, 17) pairs with (29, 19), and (1, 0) with (1, 36).
TEST(PickerAddButton, ArrowPolygon) {
    const std::vector<QPoint> want{{1, 0},  {2, 0},  {29, 17}, {29, 19},
                                   {2, 36}, {1, 36}, {0, 35},  {0, 1}};
    EXPECT_EQ(addArrowPolygon(), want);
}

// The steps build on one button, so their order matters: the press is checked on a button that is
// already ready and hovered, and the last look must undo what the press changed.
TEST(PickerDeleteButton, Looks) {
    DeleteButton d;
    d.setLook(DeleteLook::Ready);
    EXPECT_TRUE(d.clickable);
    EXPECT_EQ(d.squareColor, qRgb(63, 192, 147));
    EXPECT_EQ(d.labelColor, qRgb(128, 128, 128));
    d.mouseEnter();
    EXPECT_EQ(d.pictureFrame, 1);
    d.mouseDown();
    EXPECT_EQ(d.look, DeleteLook::Pressed);
    EXPECT_EQ(d.squareColor, qRgb(255, 128, 0));
    EXPECT_EQ(d.labelColor, qRgb(128, 128, 128));  // unchanged by the press
    EXPECT_EQ(d.pictureFrame, 2);
    // Going idle must replace both colours and end clickability, whatever look came before.
    d.setLook(DeleteLook::Idle);
    EXPECT_FALSE(d.clickable);
    EXPECT_EQ(d.squareColor, qRgb(246, 242, 231));
    EXPECT_EQ(d.labelColor, qRgb(255, 255, 255));
}

// ---- folder box, navigation, actions --------------------------------------------------------

TEST(PickerFolderBox, HistoryKeepsOneEntryPerFolder) {
    FolderHistory h;
    // An empty path is ignored, so the history never starts with a blank line.
    h.visit(QString());
    EXPECT_TRUE(h.entries().isEmpty());
    h.visit("/a");
    h.visit("/b");
    h.visit("/a");
    // New folders go to the front, which puts /b before /a. Visiting /a again neither adds nor
    // moves an entry; it only moves the selection to index 1.
    EXPECT_EQ(h.entries(), (QStringList{"/b", "/a"}));
    EXPECT_EQ(h.selected(), 1);
    EXPECT_EQ(h.text(), QStringLiteral("/a"));
    h.visit("/c");
    EXPECT_EQ(h.entries(), (QStringList{"/c", "/b", "/a"}));
    // A folder not seen before goes in at the front and becomes the selected one, so the index
    // returns to 0.
    EXPECT_EQ(h.selected(), 0);
}

// The typed text is trimmed, a leading ~ becomes the home folder passed in, and the path is
// cleaned. A trailing slash goes, except where it is the root itself: "/" stays and "C:" gains
// one, since a bare drive letter means the current folder of that drive. "~other" is left alone
// because the tilde is expanded only by itself or before a slash.
TEST(PickerFolderBox, TypedPaths) {
    const struct {
        const char* typed;
        const char* path;
    } cases[] = {
        {"C:", "C:/"},
        {"/home/u/", "/home/u"},
        {"/a/b/../c", "/a/c"},
        {"~", "/home/u"},
        {"~/Pictures", "/home/u/Pictures"},
        {"  /x  ", "/x"},
        {"", ""},
        {"/", "/"},
        {"~other", "~other"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(folderBoxPath(QString::fromLatin1(c.typed), "/home/u"),
                  QString::fromLatin1(c.path))
            << c.typed;
}

TEST(PickerFolderBox, ParentAndDesktop) {
    EXPECT_EQ(pickerParentFolder("/a/b"), QStringLiteral("/a"));
    EXPECT_EQ(pickerParentFolder("/a"), QStringLiteral("/"));
    // The root is its own parent, so going up repeatedly ends there and never yields an empty
    // path.
    EXPECT_EQ(pickerParentFolder("/"), QStringLiteral("/"));
    QTemporaryDir tmp;
    const QString desk = tmp.path() + QStringLiteral("/Desktop");
    // The Desktop folder doesn't exist yet, so the home folder is used instead; an empty desktop
    // path gives the same result. Both checks must run before the folder is created below.
    EXPECT_EQ(pickerDesktopFolder(desk, tmp.path()), QDir::cleanPath(tmp.path()));
    EXPECT_EQ(pickerDesktopFolder(QString(), tmp.path()), QDir::cleanPath(tmp.path()));
    QDir().mkpath(desk);
    EXPECT_EQ(pickerDesktopFolder(desk, tmp.path()), desk);
}

// The grid accepts a drop for exactly the kinds whose double click adds photos, so the two
// functions must change together. No selection gives neither an action nor a drop.
TEST(PickerActions, DoubleClickAndDropByFirstSelectedKind) {
    const struct {
        std::optional<PickerKind> kind;
        PickerOpenAction action;
        bool gridDrop;
    } cases[] = {
        {std::nullopt, PickerOpenAction::None, false},
        {PickerKind::Folder, PickerOpenAction::EnterFolder, false},
        {PickerKind::Other, PickerOpenAction::OpenWithShell, false},
        {PickerKind::Jpeg, PickerOpenAction::AddPhotos, true},
        {PickerKind::Bitmap, PickerOpenAction::AddPhotos, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pickerDoubleClickAction(c.kind), c.action);
        EXPECT_EQ(gridAcceptsDrop(c.kind), c.gridDrop);
    }
}

// ---- add loop ----------------------------------------------------------------------------

struct FakeStore {
    // Kept apart from the list of added paths so that a test can start with a store that is nearly
    // full, such as 149 photos.
    int count = 0;
    QStringList added, busy, messages;
    QStringList refuse;  // paths that FileExtSub reports as failed
    // The hooks are filled by position: count, add, busy text, message. They capture this, so the
    // store has to outlive the run that uses them.
    PhotoAddHooks hooks() {
        return {[this] { return count; },
                [this](const QString& p) {
                    // Refusing returns before anything is recorded, so a failed file changes
                    // neither the count nor the list.
                    if (refuse.contains(p)) return false;
                    added << p;
                    ++count;
                    return true;
                },
                [this](const QString& t) { busy << t; },
                [this](const QString& t) { messages << t; }};
    }
};

TEST(PickerAddLoop, FolderAndTwoJpegs) {
    const std::vector<PickerEntry> items{
        entry("dir", PickerKind::Folder), entry("a.jpg", PickerKind::Jpeg),
        entry("b.bmp", PickerKind::Bitmap), entry("c.jpg", PickerKind::Jpeg)};
    // The loop both reads and writes this vector: it names the items to take on entry and shows
    // what is still selected afterwards.
    std::vector<bool> sel{true, true, false, true};
    FakeStore s;
    const PhotoAddResult r = photoAddRun(items, sel, 150, s.hooks());
    EXPECT_EQ(r.added, 2);
    EXPECT_FALSE(r.limitReached);
    EXPECT_EQ(r.rowCount, 1);
    EXPECT_EQ(s.added, (QStringList{"/f/a.jpg", "/f/c.jpg"}));
    // The folder loses its selection when the loop passes it, while the added photos keep theirs.
    // The total of 3 in the busy texts was taken with the folder still selected and doesn't
    // shrink. There are four texts because the unselected b.bmp gets one too; the number shown is
    // the photos added so far plus one.
    EXPECT_EQ(sel, (std::vector<bool>{false, true, false, true}));
    // The text is set before each item: 1/3 while the first copy runs, 2/3 during the second.
    EXPECT_EQ(s.busy, (QStringList{"読み込み中...1/3", "読み込み中...1/3", "読み込み中...2/3",
                                   "読み込み中...2/3"}));
    EXPECT_TRUE(s.messages.isEmpty());
}

TEST(PickerAddLoop, LimitStopsTheRunAndKeepsWhatWasAdded) {
    const std::vector<PickerEntry> items{
        entry("a.jpg", PickerKind::Jpeg), entry("b.jpg", PickerKind::Jpeg),
        entry("c.jpg", PickerKind::Jpeg), entry("x.txt", PickerKind::Other)};
    std::vector<bool> sel{true, true, true, true};
    FakeStore s;
    // One place is left below the limit of 150, so a.jpg fits and b.jpg triggers the stop.
    s.count = 149;
    const PhotoAddResult r = photoAddRun(items, sel, 150, s.hooks());
    EXPECT_EQ(r.added, 1);
    EXPECT_TRUE(r.limitReached);
    EXPECT_EQ(s.count, 150);
    EXPECT_EQ(s.messages, QStringList{"最大数を超えました"});
    // 150 photos at four to a row fill 37.5 rows, rounded up to 38.
    EXPECT_EQ(r.rowCount, 38);
    // Items after the stop keep their selection: the loop never reached them.
    EXPECT_EQ(sel, (std::vector<bool>{true, true, true, true}));
}

TEST(PickerAddLoop, FailedFileIsSkippedAndNotCounted) {
    const std::vector<PickerEntry> items{entry("bad.jpg", PickerKind::Jpeg),
                                         entry("ok.jpg", PickerKind::Jpeg)};
    std::vector<bool> sel{true, true};
    FakeStore s;
    s.refuse << "/f/bad.jpg";
    const PhotoAddResult r = photoAddRun(items, sel, 150, s.hooks());
    EXPECT_EQ(r.added, 1);
    // The number doesn't advance after the failure, so the second file is announced as 1/2 again.
    EXPECT_EQ(s.busy, (QStringList{"読み込み中...1/2", "読み込み中...1/2"}));
    // A file that failed stays selected, unlike a folder.
    EXPECT_EQ(sel, (std::vector<bool>{true, true}));
}

TEST(PickerAddLoop, AtTheLimitNothingIsAdded) {
    const std::vector<PickerEntry> items{entry("a.jpg", PickerKind::Jpeg)};
    std::vector<bool> sel{true};
    FakeStore s;
    s.count = 150;
    const PhotoAddResult r = photoAddRun(items, sel, 150, s.hooks());
    EXPECT_EQ(r.added, 0);
    // With nothing added there is no new row count to apply, and -1 says so; the 150 photos
    // already present would give 38.
    EXPECT_EQ(r.rowCount, -1);
    EXPECT_TRUE(s.added.isEmpty());
    EXPECT_EQ(s.messages, QStringList{"最大数を超えました"});
}

// ---- grid --------------------------------------------------------------------------------

TEST(PickerGrid, PictureRectangles) {
    // The edges are left, top, right and bottom. Pictures get a margin of 5 in the cell, leaving
    // 79 by 78. For 400x300 the width is 79 and half the height is 79 * 300 / 400 / 2 = 29.625;
    // around the middle, 49, that gives 19.375 and 78.625, rounded to 19 and 79. The cell at (89,
    // 98) yields the same rectangle shifted by that offset. A zero side gives no rectangle.
    const EdgeRect cell{0, 0, 89, 98};
    const struct {
        int w, h;
        EdgeRect cell;
        std::optional<EdgeRect> want;
    } cases[] = {
        {400, 300, cell, EdgeRect{5, 19, 84, 79}},  // f = 29.625
        {300, 400, cell, EdgeRect{15, 5, 74, 83}},  // f = 29.25
        {100, 100, cell,
         EdgeRect{6, 5, 84, 83}},  // square counts as portrait: 5.5 -> 6, 83.5 -> 84
        {158, 2, cell,
         EdgeRect{5, 48, 84, 50}},  // f = 0.5: 48.5 -> 48, 49.5 -> 50 (halves to even)
        {400, 300, EdgeRect{89, 98, 178, 196}, EdgeRect{94, 117, 173, 177}},
        {0, 300, cell, std::nullopt},
        {300, 0, cell, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gridPictureRect(c.w, c.h, c.cell), c.want) << c.w << "x" << c.h;
}

TEST(PickerGrid, RowsAndClickLooks) {
    // Count and expected rows, at four photos a row; 4 and 5 test the step to a new row.
    const int rows[][2] = {{0, 0}, {1, 1}, {4, 1}, {5, 2}, {150, 38}};
    for (const auto& r : rows) EXPECT_EQ(pickerGridRows(r[0]), r[1]) << r[0];
    // The arguments are count, column and row, so the index is 1 * 4 + 0 = 4, the last of five
    // photos. One column further gives 5, which is no longer below the count.
    EXPECT_EQ(gridClickLook(5, 0, 1), DeleteLook::Ready);  // photo 4
    EXPECT_EQ(gridClickLook(5, 1, 1), DeleteLook::Idle);   // the empty cell after the last
    EXPECT_EQ(gridClickLook(0, 0, 0), DeleteLook::Idle);
}

TEST(PickerGrid, ThumbnailFileJpegVariantWins) {
    QTemporaryDir tmp;
    const QString store = tmp.path();
    EXPECT_TRUE(gridThumbnailFile(store, 3).isEmpty());
    ASSERT_TRUE(writeFile(store + "/t3.bmp", "b"));
    EXPECT_EQ(gridThumbnailFile(store, 3), store + "/t3.bmp");
    // Both files exist from here on, so the next check shows that the name with the underscore
    // takes precedence.
    ASSERT_TRUE(writeFile(store + "/t3_.bmp", "j"));
    EXPECT_EQ(gridThumbnailFile(store, 3), store + "/t3_.bmp");
    // The number must match in full: 13 must not pick up the files of photo 3.
    EXPECT_TRUE(gridThumbnailFile(store, 13).isEmpty());
}

// Decoys are put in place first: a picture in img, a file in page 16 that is no picture, and a
// picture in a folder outside the page range. None of them may count.
TEST(PickerDesign, PagePicturesBlockDeletion) {
    QTemporaryDir tmp;
    const QString work = tmp.path();
    EXPECT_FALSE(pagesHoldPictures(work));
    QDir(work).mkpath("img");
    ASSERT_TRUE(writeFile(work + "/img/t0_.bmp", "x"));  // the photo store is no page
    QDir(work).mkpath("16");
    ASSERT_TRUE(writeFile(work + "/16/tav.dat", "x"));
    QDir(work).mkpath("17");
    ASSERT_TRUE(writeFile(work + "/17/1.bmp", "x"));  // no page index 17
    EXPECT_FALSE(pagesHoldPictures(work));
    // Only this file differs from the failing check before it, which pins the cause. Its capitals
    // show that the extension is matched without regard to case.
    ASSERT_TRUE(writeFile(work + "/16/T1.BMP", "x"));
    EXPECT_TRUE(pagesHoldPictures(work));
}

}  // namespace
}  // namespace tav::test
