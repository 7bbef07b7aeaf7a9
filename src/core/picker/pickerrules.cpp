/*
 * Decides what the photo selection frame lists, shows and allows, leaving the drawing to its
 * callers. An entry's PickerKind, set while a folder is listed, drives most of it: the sort order,
 * the type text, the double-click action, the add button, drops on the grid and the add loop. The
 * two buttons are small state holders that mouse and selection events move from look to look.
 * photoAddRun reaches the photo store only through its hooks, whereas the folder and thumbnail
 * lookups read the disk directly.
 */
#include "picker/pickerrules.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

#include "store/photostore.h"
#include "tavdef.h"

namespace tav {

PickerKind pickerKindOfFile(const QString& name) {
    switch (PhotoLibrary::fileKindOf(name)) {
        case kFileJpeg:
            return PickerKind::Jpeg;
        case kFileBitmap:
            return PickerKind::Bitmap;
        default:
            return PickerKind::Other;
    }
}

namespace {

// Natural, case-free comparison: <0, 0, >0.
int naturalCompare(const QString& a, const QString& b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const QChar ca = a[i], cb = b[j];
        // isDigit also accepts digits outside ASCII, but the scans below step over '0' to '9'
        // only. Without the range test, two such digits would give empty runs and the loop would
        // never advance.
        if (ca.isDigit() && cb.isDigit() && ca.unicode() < 128 && cb.unicode() < 128) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].unicode() >= '0' && a[ei].unicode() <= '9') ++ei;
            while (ej < b.size() && b[ej].unicode() >= '0' && b[ej].unicode() <= '9') ++ej;
            // Compare digit runs by value: skip leading zeros, then longer is larger.
            qsizetype si = i, sj = j;
            while (si + 1 < ei && a[si] == QLatin1Char('0')) ++si;
            while (sj + 1 < ej && b[sj] == QLatin1Char('0')) ++sj;
            // Runs are never converted to numbers, so their length cannot overflow anything. "007"
            // shrinks to "7", which is shorter than "12" and therefore smaller; a run of zeros
            // keeps its last one.
            if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
            for (; si < ei; ++si, ++sj)
                if (a[si] != b[sj]) return a[si] < b[sj] ? -1 : 1;
            // Runs of equal value are skipped whole even when their lengths differ, so "img01" and
            // "img1" compare equal here and pickerLess has to separate them.
            i = ei;
            j = ej;
            continue;
        }
        const char16_t la = ca.toCaseFolded().unicode(), lb = cb.toCaseFolded().unicode();
        if (la != lb) return la < lb ? -1 : 1;
        ++i;
        ++j;
    }
    // One name is a prefix of the other under these rules, and the longer one sorts later.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace

bool pickerLess(const PickerEntry& a, const PickerEntry& b) {
    const bool da = a.kind == PickerKind::Folder, db = b.kind == PickerKind::Folder;
    if (da != db) return da;
    const int c = naturalCompare(a.name, b.name);
    if (c != 0) return c < 0;
    // Reached for names that differ only in case or leading zeros: "img01" comes before "img1".
    // Identical names give false both ways, as std::sort requires.
    return a.name < b.name;
}

std::optional<std::vector<PickerEntry>> listPickerFolder(const QString& folder) {
    const QFileInfo fi(folder);
    // An empty folder that can be read yields an empty list instead, so callers can tell the two
    // cases apart.
    if (!fi.isDir() || !fi.isReadable()) return std::nullopt;
    QDir dir(folder);
    // Without QDir::Hidden, entries hidden by the file system (and dot names) stay out.
    const QFileInfoList infos =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::NoSort);
    std::vector<PickerEntry> out;
    out.reserve(static_cast<size_t>(infos.size()));
    for (const QFileInfo& i : infos) {
        // The dot test also drops such names on systems where a leading dot does not make a file
        // hidden.
        if (i.fileName().startsWith(QLatin1Char('.')) || i.isHidden()) continue;
        PickerEntry e;
        e.name = i.fileName();
        e.path = i.absoluteFilePath();
        // isDir follows symbolic links, so a link to a folder is listed as a folder. Folders keep
        // size 0.
        if (i.isDir()) {
            e.kind = PickerKind::Folder;
        } else {
            e.kind = pickerKindOfFile(e.name);
            e.size = i.size();
        }
        e.mtimeMs = i.lastModified().toMSecsSinceEpoch();
        out.push_back(std::move(e));
    }
    std::sort(out.begin(), out.end(), pickerLess);
    return out;
}

QString pickerSizeText(qint64 bytes) {
    const qint64 kb = bytes <= 0 ? 0 : (bytes + 1023) / 1024;
    QString digits = QString::number(kb);
    // Works from the right, so an inserted comma never shifts a position still to come: 1234567
    // becomes 1234,567 and then 1,234,567. Stopping at 0 keeps a comma from leading a three-digit
    // number.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(','));
    return digits + QStringLiteral(" KB");
}

PickerItemText pickerItemText(const PickerEntry& e) {
    PickerItemText t;
    t.name = e.name;
    switch (e.kind) {
        case PickerKind::Folder:
            t.typeName = QStringLiteral("ファイル フォルダー");
            return t;
        case PickerKind::Jpeg:
            t.typeName = QStringLiteral("JPEG イメージ");
            break;
        case PickerKind::Bitmap:
            t.typeName = QStringLiteral("ビットマップ イメージ");
            break;
        case PickerKind::Other: {
            const qsizetype dot = e.name.lastIndexOf(QLatin1Char('.'));
            // The dot needs text on both sides: "notes.txt" gives "TXT ファイル", while ".profile",
            // "name." and a name without a dot get the plain text.
            t.typeName = dot > 0 && dot + 1 < e.name.size()
                             ? e.name.mid(dot + 1).toUpper() + QStringLiteral(" ファイル")
                             : QStringLiteral("ファイル");
            break;
        }
    }
    t.sizeText = pickerSizeText(e.size);
    return t;
}

QRect pickerTextLineRect(const QRect& iconRect, int thumbWidth, int line) {
    QRect r = iconRect;
    r.setLeft(iconRect.left() + thumbWidth + 8);
    r.setRight(iconRect.right() - 8);
    r.setTop(iconRect.top() + 16 * line);
    r.setHeight(16);
    return r;
}

// ---- add button ---------------------------------------------------------------------------

QRgb addButtonStateColor(AddButtonState s) {
    switch (s) {
        case AddButtonState::Idle:
            return kPickerCream;
        case AddButtonState::Ready:
            return qRgb(90, 90, 90);
        case AddButtonState::Hover:
            return qRgb(128, 128, 192);
        case AddButtonState::Pressed:
            return qRgb(143, 143, 255);
    }
    return kPickerCream;
}

QRgb AddButton::stateColor() const {
    return addButtonStateColor(state);
}

void AddButton::setIdle() {
    state = AddButtonState::Idle;
    arrowColor = kPickerArrowCream;
    labelColor = kPickerArrowCream;
    penColor = kPickerArrowCream;
}

void AddButton::setReady() {
    state = AddButtonState::Ready;
    arrowColor = qRgb(201, 201, 201);
    pictureFrame = 0;
    labelColor = qRgb(255, 255, 255);
    penColor = qRgb(255, 255, 255);
}

// Applies to the new selection whatever the state was, so it also ends a hover or a press. An
// empty selection makes the button idle.
void AddButton::choose(std::optional<PickerKind> firstSelected) {
    if (firstSelected && isImageKind(*firstSelected))
        setReady();
    else
        setIdle();
}

void AddButton::mouseEnter() {
    // An idle button does not react to the pointer, and a pressed one keeps its look.
    if (state != AddButtonState::Ready) return;
    state = AddButtonState::Hover;
    arrowColor = qRgb(179, 179, 243);
    pictureFrame = 1;
}

void AddButton::mouseLeave() {
    // Leaving an idle button must not make it ready, so only the two states that follow from Ready
    // go back to it.
    if (state != AddButtonState::Hover && state != AddButtonState::Pressed) return;
    state = AddButtonState::Ready;
    arrowColor = qRgb(201, 201, 201);
    penColor = qRgb(255, 255, 255);
    pictureFrame = 0;
}

void AddButton::mouseDown() {
    if (state == AddButtonState::Ready) state = AddButtonState::Pressed;
    pictureFrame = 2;
}

void AddButton::mouseUp() {
    // Only the picture goes back; a Pressed state lasts until mouseLeave, choose or one of the
    // setters changes it.
    pictureFrame = 0;
}

std::vector<QPoint> addArrowPolygon() {
    return {{1, 0}, {2, 0}, {29, 17}, {29, 19}, {2, 36}, {1, 36}, {0, 35}, {0, 1}};
}

// ---- delete button ------------------------------------------------------------------------

void DeleteButton::setLook(DeleteLook l) {
    look = l;
    switch (l) {
        case DeleteLook::Idle:
            labelColor = qRgb(255, 255, 255);
            clickable = false;
            squareColor = kPickerArrowCream;
            break;
        case DeleteLook::Ready:
            labelColor = qRgb(128, 128, 128);
            clickable = true;
            squareColor = qRgb(63, 192, 147);
            break;
        // The caption colour is not set here, so a press keeps the one from the look before it.
        case DeleteLook::Pressed:
            clickable = true;
            squareColor = qRgb(255, 128, 0);
            break;
    }
}

// ---- folder box ---------------------------------------------------------------------------

void FolderHistory::visit(const QString& path) {
    if (path.isEmpty()) return;
    // Paths are compared as exact strings, so the same folder spelled in two ways makes two
    // entries.
    const qsizetype at = list.indexOf(path);
    if (at >= 0) {
        current = static_cast<int>(at);
        return;
    }
    // Prepending shifts every older entry down by one, so the index has to be set anew. Visiting
    // A, B and then A again leaves the list as B, A with index 1 selected.
    list.prepend(path);
    current = 0;
}

QString folderBoxPath(const QString& typed, const QString& home) {
    QString p = QDir::fromNativeSeparators(typed.trimmed());
    if (p.isEmpty()) return p;
    if (p == QLatin1String("~"))
        p = home;
    else if (p.startsWith(QLatin1String("~/")))
        p = home + p.mid(1);
    // On Windows a bare "D:" means the current folder of that drive, not its root. This runs after
    // "~" has been expanded; a form such as "~name" is not expanded and is only cleaned.
    if (p.endsWith(QLatin1Char(':'))) return p + QLatin1Char('/');  // a drive: its root
    return QDir::cleanPath(p);
}

QString pickerParentFolder(const QString& folder) {
    // Cleaning first matters because path() only cuts at the last slash: "/a/b/" would otherwise
    // give "/a/b" instead of "/a".
    const QString clean = QDir::cleanPath(folder);
    if (clean == QLatin1String("/") || clean.isEmpty()) return clean;
    return QFileInfo(clean).path();
}

QString pickerDesktopFolder(const QString& desktopCandidate, const QString& home) {
    if (!desktopCandidate.isEmpty() && QFileInfo(desktopCandidate).isDir())
        return QDir::cleanPath(desktopCandidate);
    return QDir::cleanPath(home);
}

QString pickerDesktopFolder() {
    return pickerDesktopFolder(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                               QDir::homePath());
}

PickerOpenAction pickerDoubleClickAction(std::optional<PickerKind> firstSelected) {
    if (!firstSelected) return PickerOpenAction::None;
    switch (*firstSelected) {
        case PickerKind::Folder:
            return PickerOpenAction::EnterFolder;
        case PickerKind::Other:
            return PickerOpenAction::OpenWithShell;
        case PickerKind::Bitmap:
        case PickerKind::Jpeg:
            return PickerOpenAction::AddPhotos;
    }
    return PickerOpenAction::None;
}

bool gridAcceptsDrop(std::optional<PickerKind> firstSelected) {
    // The same condition under which AddButton::choose makes the button ready, so both ways of
    // adding agree.
    return firstSelected && isImageKind(*firstSelected);
}

// ---- adding photos ------------------------------------------------------------------------

int pickerGridRows(int photoCount) {
    return photoCount <= 0 ? 0 : (photoCount + kPickerGridColumns - 1) / kPickerGridColumns;
}

PhotoAddResult photoAddRun(const std::vector<PickerEntry>& items, std::vector<bool>& selected,
                           int maxPhotos, const PhotoAddHooks& hooks) {
    PhotoAddResult r;
    // Brings the flags to one per item, so selected[k] is valid throughout the loop; added flags
    // start unselected.
    selected.resize(items.size(), false);
    // Counted before the loop clears flags, so the total in the busy text includes selected items
    // that are not images.
    const int n = static_cast<int>(std::count(selected.begin(), selected.end(), true));
    for (size_t k = 0; k < items.size(); ++k) {
        hooks.busyText(QStringLiteral("読み込み中...") + QString::number(r.added + 1) +
                       QLatin1Char('/') + QString::number(n));
        if (isImageKind(items[k].kind) && selected[k]) {
            // Asks for the live count before each add: with a limit of 150 and 149 photos, one
            // more is added and the next stops the loop. The break leaves the flags of later items
            // as they were.
            if (hooks.photoCount() + 1 > maxPhotos) {
                hooks.showmess(QStringLiteral("最大数を超えました"));
                r.limitReached = true;
                break;
            }
            // A failed add is not counted and does not end the loop; the item stays selected and
            // the busy text shows the same number again.
            if (hooks.addOne(items[k].path)) {
                ++r.added;
                r.rowCount = pickerGridRows(hooks.photoCount());
            }
        } else {
            selected[k] = false;
        }
    }
    return r;
}

std::optional<EdgeRect> gridPictureRect(int w, int h, const EdgeRect& c) {
    // Guards the divisions below. The arithmetic matches photoCellPictureRect, so strip and grid
    // place a picture alike only while both stay in step. For 800 x 200, f is 9.875, which makes
    // the picture 79 wide and about 20 high.
    if (w == 0 || h == 0) return std::nullopt;
    if (h < w) {
        const double f = 79.0 / w * h / 2;
        return EdgeRect{c.x0 + 5, Round(c.y0 + 49 - f), c.x1 - 5, Round(f + (c.y1 - 49))};
    }
    const double f = w * (78.0 / h) / 2;
    return EdgeRect{Round(c.x0 + 44.5 - f), c.y0 + 5, Round(f + (c.x1 - 44.5)), c.y1 - 15};
}

QString gridThumbnailFile(const QString& photoStore, int i) {
    const QString base = photoStore + QStringLiteral("/t") + QString::number(i);
    // The underscore form is tried first, the same order as in photoThumbnailPath, so strip and
    // grid pick the same file when both exist.
    const QString jpegThumb = base + QStringLiteral("_.bmp");
    if (QFileInfo::exists(jpegThumb)) return jpegThumb;
    const QString bmpThumb = base + QStringLiteral(".bmp");
    if (QFileInfo::exists(bmpThumb)) return bmpThumb;
    return {};
}

DeleteLook gridClickLook(int photoCount, int col, int row) {
    // Cells count from 0 along the rows, so a cell holds a photo when the count reaches its number
    // plus one. With 6 photos, column 1 of row 1 needs 6 and is ready, while column 2 needs 7 and
    // is idle.
    return photoCount < col + kPickerGridColumns * row + 1 ? DeleteLook::Idle : DeleteLook::Ready;
}

bool pagesHoldPictures(const QString& workFolder) {
    for (int p = 0; p < kPageIndexCount; ++p) {
        const QDir d(workFolder + QLatin1Char('/') + QString::number(p));
        // A missing page folder counts as a page without pictures.
        if (!d.exists()) continue;
        const QDir::Filters filters = QDir::Files | QDir::Hidden;  // names match without case
        // The pattern also matches thumbnails such as t1.bmp, and one match on any page settles
        // the answer.
        if (!d.entryList(QStringList{QStringLiteral("*.bmp")}, filters).isEmpty()) return true;
    }
    return false;
}

}  // namespace tav
