/*
 * Builds the models, items, pictures and files that the tests work on. ModelTest puts a TForm2 on
 * a work folder inside its own temporary directory, and ScreenTest adds a renderer on top of that
 * model. RecordingObserver turns change notices into text lines that pile up until take() hands
 * them over. The item helpers build on makeItem, and storeRedBoxBook combines them with the
 * model's own page save to leave a whole book on disk.
 */
#include "support/fixtures.h"

#include <QDir>
#include <QFile>

namespace tav::test {

// The folder is created before the model receives its path. tmp and fb are declared ahead of f, so
// they outlive the model that uses them.
ModelTest::ModelTest() {
    const QString work = tmp.path() + QStringLiteral("/tav_backup_editor");
    QDir().mkpath(work);
    f = std::make_unique<TForm2>(fb, work);
}

QString ModelTest::workPath(const QString& relative) const {
    return f->workFolder() + QLatin1Char('/') + relative;
}

// A derived fixture that overrides SetUp has to call this one, or r stays null.
void ScreenTest::SetUp() {
    f->view().canvasWidth = 200;
    f->view().canvasHeight = 150;
    f->view().zoomLevel = 2;
    r = std::make_unique<TestRenderer>(*f);
}

// The words come in a fixed order whatever the flags: items and selection on page 3 give "page 3
// items selection", no flags just "page 3".
void RecordingObserver::notifyPageChanged(int page, int flags) {
    std::string s = "page " + std::to_string(page);
    if (flags & kPageItems) s += " items";
    if (flags & kPagePictures) s += " pictures";
    if (flags & kPageLook) s += " look";
    if (flags & kPageSelection) s += " selection";
    lines.push_back(s);
}

void RecordingObserver::notifyCurrentPageChanged(int previous, int current) {
    lines.push_back("current " + std::to_string(previous) + "->" + std::to_string(current));
}

void RecordingObserver::notifyToolChanged(ToolMode tool) {
    lines.push_back("tool " + std::to_string(static_cast<int>(tool)));
}

// Swapping empties lines, so the next call returns only the notices that came after this one.
std::vector<std::string> RecordingObserver::take() {
    std::vector<std::string> out;
    out.swap(lines);
    return out;
}

// Any kind other than text or photo gets the shape caption. The font size and line pitch of a text
// stay the same whatever w and h are.
TItemStatus makeItem(int kind, int cx, int cy, int w, int h) {
    TItemStatus it;
    it.kind = kind;
    it.centerX = cx;
    it.centerY = cy;
    it.width = w;
    it.height = h;
    it.lineCount = 1;
    it.lineColor = kColorBlue;
    if (kind == kText) {
        it.fontName = QStringLiteral("ＭＳ Ｐゴシック");
        it.text = QStringLiteral("abc");
        it.fontSize = 35;
        it.linePitch = 53;
    } else if (kind == kPhoto) {
        it.color = kColorWhite;
        it.transColor = kPhotoTransColor;
        it.text = QStringLiteral("写真2");
    } else {
        it.text = QStringLiteral("図形2");
    }
    return it;
}

TItemStatus makeSelectedItem(int kind, int cx, int cy, int w, int h) {
    TItemStatus it = makeItem(kind, cx, cy, w, h);
    it.selected = true;
    return it;
}

std::vector<TItemStatus> itemList(std::initializer_list<TItemStatus> items) {
    // The list starts with one default item as slot 0, so the first given item lands at index 1.
    std::vector<TItemStatus> list(1);
    list.insert(list.end(), items);
    return list;
}

// The page index and setTavType() come before each save, since PbfSave stores the current page.
// The model is left on page 15, and a failure returns at once with the earlier pages already
// stored.
bool storeRedBoxBook(TForm2& f) {
    f.book().bookTypeName = QStringLiteral("Basic");
    for (int index = 1; index <= 15; ++index) {
        f.book().currentPage = index;
        f.book().setTavType();
        // Right-hand page: x from the fold (0) to 1480, y from -740 to 740.
        TItemStatus box = makeItem(kRectangle, 185, -555, 370, 370);
        // Red is the low byte here, unlike in a QRgb, where this value would be blue.
        box.color = 0x000000FF;
        f.list().items = itemList({box});
        if (!f.PbfSave(kPageFolder)) return false;
    }
    return true;
}

QImage solidImage(int w, int h, QRgb color) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    return img;
}

// Existing content is replaced, but the parent folder must already exist; a short write also
// returns false.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    return f.write(bytes) == bytes.size();
}

// A file that cannot be opened and an empty one both give an empty array.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

}  // namespace tav::test
