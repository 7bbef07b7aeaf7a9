#pragma once
// Rules of the photo selection frame that need no window: what the folder browser lists and in
// which order, the text lines of an item, the looks of the add and delete buttons, the folder
// box's history and typed paths, the add loop with its limit of 150 photos, the photo grid's
// cell geometry and the design check before a photo may be deleted.

#include <QRect>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace tav {

// What the browser shows an item as. Bitmap and Jpeg are the image kinds a photo can be made
// of; the rule is the photo store's (by extension, ".bmp" and ".jpg" in any case), so every
// file the browser offers as an image is one the store accepts.
enum class PickerKind { Folder, Bitmap, Jpeg, Other };

struct PickerEntry {
    QString name;  // display name (the file or folder name)
    QString path;  // absolute path
    PickerKind kind = PickerKind::Other;
    qint64 size = 0;     // bytes (files)
    qint64 mtimeMs = 0;  // last modification, ms since the epoch
};

inline bool isImageKind(PickerKind k) {
    return k == PickerKind::Bitmap || k == PickerKind::Jpeg;
}

// Kind of a file by its name (folders are told by the caller).
PickerKind pickerKindOfFile(const QString& name);

// Order of the browser: folders first, then files; within each, names compared without case
// and with runs of digits compared by value ("IMG_2" before "IMG_10"); equal names by code
// units, so the order is total and the same on every machine.
bool pickerLess(const PickerEntry& a, const PickerEntry& b);

// Lists a folder: sub-folders (also through symbolic links), bitmaps, JPEGs and every other
// file, hidden ones (dot names or hidden by the file system) left out, in browser order.
// nullopt when the folder does not exist or cannot be read.
std::optional<std::vector<PickerEntry>> listPickerFolder(const QString& folder);

// The three text lines drawn beside an item's thumbnail: the name (bold), the type name
// (grey) and, for files only, the size in kilobytes; a folder's third line is empty.
struct PickerItemText {
    QString name, typeName, sizeText;
};
PickerItemText pickerItemText(const PickerEntry& e);
// Size text of a file: whole kilobytes rounded up, with thousands separators ("1,234 KB").
QString pickerSizeText(qint64 bytes);
// Where the text lines go inside an item's icon rectangle: left edge moved right by the
// thumbnail width + 8, right edge moved left by 8, top moved down 16 per line (line 0..2).
QRect pickerTextLineRect(const QRect& iconRect, int thumbWidth, int line);

// Thumbnail side of the browser, pixels.
constexpr int kPickerThumbSide = 84;
// Colours of the frame.
constexpr QRgb kPickerCream = qRgb(255, 251, 240);  // clCream
constexpr QRgb kPickerArrowCream = qRgb(246, 242, 231);

// ---- add button ---------------------------------------------------------------------------

enum class AddButtonState { Idle, Ready, Hover, Pressed };

// The add button and its three arrows. `state` is addButtonState; the other fields are what
// is drawn: the arrow colour, the frame of the button picture (0..2), the font colour of the
// hidden caption and the pen of the hidden shape.
struct AddButton {
    AddButtonState state = AddButtonState::Idle;
    QRgb arrowColor = kPickerArrowCream;
    int pictureFrame = 0;
    QRgb labelColor = kPickerArrowCream;
    QRgb penColor = kPickerArrowCream;

    void setIdle();
    void setReady();
    // The brush colour that holds the state.
    QRgb stateColor() const;

    // Choosing in the browser: ready when the first selected item is an image file.
    void choose(std::optional<PickerKind> firstSelected);
    void mouseEnter();
    void mouseLeave();
    void mouseDown();
    void mouseUp();
};
QRgb addButtonStateColor(AddButtonState s);

// The eight points of an arrow on its 30 x 37 image (a triangle pointing right).
std::vector<QPoint> addArrowPolygon();

// ---- delete button ------------------------------------------------------------------------

enum class DeleteLook { Idle, Ready, Pressed };

struct DeleteButton {
    DeleteLook look = DeleteLook::Idle;
    QRgb labelColor = qRgb(255, 255, 255);  // `Label2`
    bool clickable = false;                 // `L11` shown
    QRgb squareColor = kPickerArrowCream;   // `S11` brush
    int pictureFrame = 0;                   // `imgDelete`

    void setLook(DeleteLook l);
    void mouseEnter() { pictureFrame = 1; }
    void mouseLeave() { pictureFrame = 0; }
    void mouseDown() {
        setLook(DeleteLook::Pressed);
        pictureFrame = 2;
    }
};

// ---- folder box ---------------------------------------------------------------------------

// History of visited folders: the newest new folder on top, a folder visited again selected
// where it already is. Grows for as long as the program runs.
class FolderHistory {
  public:
    // The browser entered a folder; nothing for an empty path.
    void visit(const QString& path);
    const QStringList& entries() const { return list; }
    int selected() const { return current; }
    QString text() const { return current >= 0 ? list[current] : QString(); }

  private:
    QStringList list;
    int current = -1;
};

// The path to open for a text typed into the folder box and confirmed with Enter: a drive
// name ending in ":" gets a separator (so "D:" opens "D:/"), "~" at the start stands for home,
// and any other path is cleaned ("a/b/../c/" becomes "a/c").
QString folderBoxPath(const QString& typed, const QString& home);
// The parent folder (a root stays where it is).
QString pickerParentFolder(const QString& folder);
// The folder the browser's desktop entry opens: the desktop folder when it exists, else home.
QString pickerDesktopFolder(const QString& desktopCandidate, const QString& home);
QString pickerDesktopFolder();

// What a double-click on the first selected item does.
enum class PickerOpenAction { None, EnterFolder, OpenWithShell, AddPhotos };
PickerOpenAction pickerDoubleClickAction(std::optional<PickerKind> firstSelected);
// Whether a drag from the browser may be dropped on the photo grid (the add button always
// accepts it).
bool gridAcceptsDrop(std::optional<PickerKind> firstSelected);

// ---- adding photos ------------------------------------------------------------------------

constexpr int kPickerGridColumns = 4;
constexpr int kPickerCellWidth = 89;
constexpr int kPickerCellHeight = 98;

// What the add loop reaches outside itself.
struct PhotoAddHooks {
    std::function<int()> photoCount;                  // gaCount
    std::function<bool(const QString& path)> addOne;  // marks modified, FileExtSub(path, 0)
    std::function<void(const QString&)> busyText;     // busy box text
    std::function<void(const QString&)> showmess;
};
struct PhotoAddResult {
    int added = 0;
    bool limitReached = false;  // the add button then takes the pressed state
    int rowCount = -1;          // the grid's row count after the last add (-1: none added)
};
// photoAddClick's loop over the browser's items in display order. `selected` holds the
// selection and is updated: every item that is not a selected image file is deselected; the
// offered image files stay selected. Stops at the first image file that would be photo 151.
PhotoAddResult photoAddRun(const std::vector<PickerEntry>& items, std::vector<bool>& selected,
                           int maxPhotos, const PhotoAddHooks& hooks);

// Rows of the grid for n photos: n / 4 rounded up.
int pickerGridRows(int photoCount);
// Picture rectangle (x0, y0, x1, y1 as left, top, right, bottom edges) of a photo of w x h
// pixels in the cell (x0, y0)-(x1, y1); empty when w or h is 0.
struct EdgeRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const EdgeRect&) const = default;
};
std::optional<EdgeRect> gridPictureRect(int w, int h, const EdgeRect& cell);
// Thumbnail file of photo i in the photo store: "ti_.bmp" when it exists, else "ti.bmp" when
// that exists, else empty.
QString gridThumbnailFile(const QString& photoStore, int i);
// Look of the delete button after a click on grid cell (col, row).
DeleteLook gridClickLook(int photoCount, int col, int row);

// True when a page folder 0..16 of the work folder holds a page picture ("*.bmp"), so the
// photo list must not be renumbered. The caller saves the current page first.
bool pagesHoldPictures(const QString& workFolder);

}  // namespace tav
