// Photo list and photo store "img" of the work folder, and the photo items placed from it.
//
// Photo i of the list owns exactly two files in the store: i_.jpg and ti_.bmp for a JPEG photo
// (re-encoded, upright), i.bmp and ti.bmp for a bitmap image (byte copy). The numbers always
// match the list indexes.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>
#include <vector>

#include "book/booktype.h"
#include "document/form2.h"
#include "imaging/bmp.h"
#include "imaging/downscale.h"
#include "imaging/jpeg.h"
#include "io/rawfile.h"
#include "store/backgroundthread.h"
#include "store/pagebudget.h"
#include "store/photolistload.h"

namespace tav {

namespace {

const QString kCaptionJpeg = QStringLiteral("写真");
const QString kCaptionBitmap = QStringLiteral("画像");
const QString kMsgPictureNotSaved = QStringLiteral("画像が保存できませんでした(エラーコード:40)");
const QString kMsgThumbNotSaved = QStringLiteral("画像が保存できませんでした(エラーコード:41)");
const QString kMsgCannotRead = QStringLiteral("画像を読み込めませんでした。");
const QString kMsgTooMany = QStringLiteral("最大数を超えました");

QString storeFile(const TForm2& f, const QString& name) {
    return f.layout().photoStoreFile(name);
}

QString pictureName(int i, bool jpeg) {
    return WorkLayout::photoName(i, jpeg);
}
QString thumbName(int i, bool jpeg) {
    return WorkLayout::photoThumbName(i, jpeg);
}

bool sameFile(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    if (::stat(raw::native(a).constData(), &sa) != 0) return false;
    if (::stat(raw::native(b).constData(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool removeIfExists(const QString& path) {
    return !QFileInfo::exists(path) || QFile::remove(path);
}

bool renameReplacing(const QString& from, const QString& to) {
    return std::rename(raw::native(from).constData(), raw::native(to).constData()) == 0;
}

// The re-encoded copy of a JPEG photo: decoded at full size (half size above 4096 pixels of
// width + height, upright) and compressed again at quality 90, written atomically.
bool storeJpeg(const QByteArray& sourceBytes, const QString& target) {
    const QImage full = LoadJpegFullData(sourceBytes);
    return !full.isNull() && saveJpeg(target, full, 90);
}

struct AddOutcome {
    bool listed = false;         // the entry was added to the list
    bool pictureStored = false;  // its picture file is in the store
};

// FileExtSub proper; also tells infosLoad whether the picture reached the store.
AddOutcome addPhoto(TForm2& f, const QString& path, int kind) {
    AddOutcome out;
    const int e = PhotoLibrary::fileKindOf(path);
    const bool isBitmap = kind != kFileOther ? kind == kFileBitmap : e == kFileBitmap;
    const QString shownName = QFileInfo(path).fileName();

    // Only .jpg and .bmp files have store names; anything else is refused before the list
    // changes, so list indexes and store files stay in step.
    if (e == kFileOther) {
        f.feedback().errorBox(kMsgCannotRead + QLatin1Char('\n') + shownName);
        return out;
    }
    if (f.photos().gaCount() >= kMaxPhotos) {
        f.feedback().showmess(kMsgTooMany);
        return out;
    }

    f.photos().photoList.emplace_back();
    const int i = f.photos().gaCount() - 1;
    auto dropEntry = [&] {
        f.photos().photoList.pop_back();
        f.refreshPhotoStrip();
    };
    if (!ensureFolder(f.photoStorePath())) {
        dropEntry();
        return out;
    }
    const bool jpeg = e == 1;
    const QString picture = storeFile(f, pictureName(i, jpeg));
    const QString thumbnail = storeFile(f, thumbName(i, jpeg));

    f.feedback().busyOn();
    f.pages().g = QImage();
    QByteArray jpegBytes;  // read once, decoded twice (preview and stored copy)
    if (jpeg)
        f.pages().g = readJpegFile(path, &jpegBytes) ? LoadJpegPreviewData(jpegBytes) : QImage();
    else
        f.pages().g = readBmpFile(path);
    if (f.pages().g.isNull()) {
        // Corrupt, truncated, empty, not an image or too large to decode: the entry is taken
        // out again, so no list index is left without its files.
        dropEntry();
        f.feedback().busyOff();
        f.feedback().errorBox(kMsgCannotRead + QLatin1Char('\n') + shownName);
        return out;
    }

    TThumbnailInfo& entry = f.photos().photoList[static_cast<size_t>(i)];
    entry.width = f.pages().g.width();
    entry.height = f.pages().g.height();
    entry.isBitmap = isBitmap;
    entry.caption = isBitmap ? kCaptionBitmap : kCaptionJpeg;
    f.refreshPhotoStrip();
    out.listed = true;

    const int pageW = bookTypeSizes(f.book().bookTypeName).innerWidth;  // units used as pixels
    if (jpeg) downscaleBitmap(f.pages().g, pageW, false);

    // The picture. A store file already under the target name is either the source itself
    // (the store re-added onto its own files) or a leftover that belongs to no entry, since
    // index i is new; a leftover is replaced.
    const bool self = QFileInfo::exists(picture) && sameFile(path, picture);
    bool stored = false;
    if (!self) removeIfExists(picture);
    if (jpeg) {
        // The source's bytes are the copy's bytes, so they are decoded directly instead of
        // copying the file first and decoding the copy.
        stored = storeJpeg(jpegBytes, picture);
        // Keep the photo in the store even when it could not be compressed again.
        if (!stored && !self) raw::copyFileExclusive(path, picture);
    } else {
        stored = self || raw::copyFileExclusive(path, picture) == 0;
    }
    if (!stored) f.feedback().showmess(kMsgPictureNotSaved);
    out.pictureStored = QFileInfo(picture).isFile();

    // The thumbnail is made anew; the old file is unlinked first rather than rewritten, in
    // case its content is shared with another name.
    downscaleBitmap(f.pages().g, pageW / 5, true);
    removeIfExists(thumbnail);
    if (!writeBmpFile(thumbnail, f.pages().g)) f.feedback().showmess(kMsgThumbNotSaved);

    f.feedback().busyOff();
    return out;
}

// What the photo list needs of a photo the store already holds under its own number: the
// preview's size and, when the thumbnail file is missing, a new thumbnail. The picture file
// itself is only read, never written.
struct StoredPhoto {
    QString picture;
    QString thumbnail;
    bool jpeg = false;
    bool makeThumbnail = false;
    bool readable = false;
    QSize preview;
    QImage thumb;
};

void decodeStored(StoredPhoto& p, int pageW) {
    QImage g;
    if (p.jpeg) {
        QByteArray bytes;
        if (readJpegFile(p.picture, &bytes)) g = LoadJpegPreviewData(bytes);
    } else {
        g = readBmpFile(p.picture);
    }
    p.readable = !g.isNull();
    if (!p.readable) return;
    p.preview = g.size();
    if (!p.makeThumbnail) return;
    // The same two steps as an import: the preview to the page width, then to a fifth of it.
    if (p.jpeg) downscaleBitmap(g, pageW, false);
    downscaleBitmap(g, pageW / 5, true);
    p.thumb = g;
}

// A photo file found in the store under number `number`.
struct Candidate {
    int number;
    QString taken;
    PhotoFileKind kind;
};

}  // namespace

// What a photo list load holds from its start to its finish. The workers write only their own
// element of `stored`, which does not move while they run.
struct PhotoListLoad::State {
    explicit State(TForm2& model) : f(model) {}
    TForm2& f;
    std::vector<Candidate> candidates;
    std::vector<StoredPhoto> stored;  // the photos before the first gap, in number order
    QThreadPool pool;
    std::atomic<int> pending{0};
    bool scanned = false;  // the store folder was there and has been scanned
    size_t filled = 0;     // candidates taken into the list so far
    bool finished = false;
};

// Scans the store and starts decodeStored over the photos under their own numbers on the
// cores of the machine; each photo is decoded on its own, so the result does not depend on the
// number or order of threads.
PhotoListLoad::PhotoListLoad(TForm2& f) : s_(std::make_unique<State>(f)) {
    TForm2::Notices n(f);
    n.photoList();
    PhotoLibrary& photos = f.photos();
    UserFeedback& fb = f.feedback();
    photos.photoList.clear();
    ensureFolder(f.workFolder());
    const QString store = f.photoStorePath();
    if (!QFileInfo(store).isDir()) {
        ensureFolder(store);
        return;
    }
    s_->scanned = true;
    std::vector<Candidate>& candidates = s_->candidates;
    for (int i = 0; i <= kMaxPhotos; ++i) {
        const QString bmp = storeFile(f, pictureName(i, false));
        const QString jpg = storeFile(f, pictureName(i, true));
        if (QFileInfo::exists(bmp)) {
            candidates.push_back({i, bmp, kFileBitmap});
            // A bitmap image wins over a JPEG of the same number; the JPEG and its thumbnail go.
            removeIfExists(jpg);
            removeIfExists(storeFile(f, thumbName(i, true)));
        } else if (QFileInfo::exists(jpg)) {
            candidates.push_back({i, jpg, kFileJpeg});
        }
    }
    // One step of the progress bar per stored photo.
    fb.setBusyText(QStringLiteral("画像庫処理中.."));
    fb.progressStart(static_cast<int>(candidates.size()));
    fb.busyOn();
    fb.hourglass(true);
    // Photos before the first gap keep their numbers: they are the store's own files and stay
    // as they are, only their previews (and missing thumbnails) are decoded, all at once.
    size_t inPlace = 0;
    while (inPlace < candidates.size() && candidates[inPlace].number == static_cast<int>(inPlace))
        ++inPlace;
    std::vector<StoredPhoto>& stored = s_->stored;
    stored.resize(inPlace);
    for (size_t k = 0; k < inPlace; ++k) {
        StoredPhoto& p = stored[k];
        p.jpeg = candidates[k].kind == kFileJpeg;
        p.picture = candidates[k].taken;
        p.thumbnail = storeFile(f, thumbName(candidates[k].number, p.jpeg));
        p.makeThumbnail = !QFileInfo(p.thumbnail).isFile();
    }
    const int pageW = bookTypeSizes(f.book().bookTypeName).innerWidth;
    if (stored.size() < 2) {
        for (StoredPhoto& p : stored) decodeStored(p, pageW);
        return;
    }
    // One core stays with the calling thread: a window's event loop runs beside the decoding
    // (the start-up restore), and infosLoad only waits meanwhile.
    s_->pool.setMaxThreadCount(std::min<int>(std::max(1, QThread::idealThreadCount() - 1),
                                             static_cast<int>(stored.size())));
    // A thread ends as soon as no photo is left for it, so that the end of the load has no
    // idle threads to wake and join.
    s_->pool.setExpiryTimeout(0);
    s_->pending = static_cast<int>(stored.size());
    for (StoredPhoto& p : stored) {
        s_->pool.start([&p, pageW, &pending = s_->pending] {
            // The pool's threads are its own and end with it.
            thread_local const bool yielded = (yieldToInteractiveThread(), true);
            (void)yielded;
            decodeStored(p, pageW);
            pending.fetch_sub(1, std::memory_order_release);
        });
    }
}

PhotoListLoad::~PhotoListLoad() {
    s_->pool.waitForDone();
}

bool PhotoListLoad::decoded() const {
    return s_->pending.load(std::memory_order_acquire) == 0;
}

bool PhotoListLoad::waitDecoded(int ms) {
    // waitForDone joins the pool's threads once they are done: a caller that only looks
    // (ms 0, a window's event loop) does not call it.
    if (decoded()) return true;
    if (ms <= 0) return false;
    s_->pool.waitForDone(ms);
    return decoded();
}

void PhotoListLoad::finish() {
    while (!finishSome(std::numeric_limits<int>::max())) {
    }
}

bool PhotoListLoad::finishSome(int maxPhotos) {
    if (s_->finished) return true;
    s_->pool.waitForDone();
    TForm2& f = s_->f;
    TForm2::Notices n(f);
    PhotoLibrary& photos = f.photos();
    UserFeedback& fb = f.feedback();
    const int cols = photos.pickerColumns > 0 ? photos.pickerColumns : 4;
    auto updateCounts = [&] {
        photos.pickerRowCount = (photos.gaCount() + cols - 1) / cols;
        f.refreshPhotoStrip();
    };
    if (!s_->scanned) {
        updateCounts();
        s_->finished = true;
        return true;
    }
    const std::vector<Candidate>& candidates = s_->candidates;
    const std::vector<StoredPhoto>& stored = s_->stored;
    const size_t inPlace = stored.size();
    size_t& k = s_->filled;
    for (int taken = 0; k < candidates.size() && taken < maxPhotos; ++k, ++taken) {
        const Candidate& c = candidates[k];
        const int index = photos.gaCount();
        if (k < inPlace && index == c.number && stored[k].readable) {
            const StoredPhoto& p = stored[k];
            TThumbnailInfo entry;
            entry.width = p.preview.width();
            entry.height = p.preview.height();
            entry.isBitmap = !p.jpeg;
            entry.caption = p.jpeg ? kCaptionJpeg : kCaptionBitmap;
            photos.photoList.push_back(entry);
            if (p.makeThumbnail && !writeBmpFile(p.thumbnail, p.thumb))
                fb.showmess(kMsgThumbNotSaved);
            fb.progressStep();
            updateCounts();
            continue;
        }
        // Unreadable or moving to a lower number: added again as an import adds a file.
        const AddOutcome r = addPhoto(f, c.taken, c.kind);
        if (!r.listed) continue;
        if (index != c.number && r.pictureStored) {
            removeIfExists(c.taken);
            removeIfExists(storeFile(f, thumbName(c.number, c.kind == kFileJpeg)));
        }
        fb.progressStep();
        updateCounts();
    }
    if (k < candidates.size()) return false;
    updateCounts();
    fb.progressHide();
    fb.hourglass(false);
    fb.busyOff();
    s_->finished = true;
    return true;
}

QString TForm2::photoStorePath() const {
    return layout_.photoStore();
}

int PhotoLibrary::fileKindOf(const QString& path) {
    const QString up = path.toUpper();
    if (up.endsWith(QLatin1String(".JPG"))) return kFileJpeg;
    if (up.endsWith(QLatin1String(".BMP"))) return kFileBitmap;
    return kFileOther;
}

// Adds the image file at path to the photo list and copies it into the photo store (kind 0:
// JPEG or bitmap by extension; 1 JPEG; 2 bitmap), with a thumbnail at most a fifth of the
// page width (pixels = units of the inner page width). True when the entry was added.
bool TForm2::FileExtSub(const QString& path, int kind) {
    Notices n(*this);
    n.photoList();
    return addPhoto(*this, path, kind).listed;
}

void TForm2::refreshPhotoStrip() {
    photos_.photoStripRowCount = photos_.gaCount();
}

// Rebuilds the photo list from the photo store. A photo under its own number is left byte for
// byte as it is; only its preview is decoded for the list (and a missing thumbnail made), on
// worker threads. A gap in the numbering is closed by adding the later photos again under the
// lower numbers as an import would; their old files are then removed, so no photo appears
// twice.
void TForm2::infosLoad() {
    Notices n(*this);
    PhotoListLoad load(*this);
    load.finish();
}

// Deletes the photo of the picker grid's current cell (column + 4 x row) from the list and the
// store; every later photo and its two files move down by one number.
void TForm2::gaDelete() {
    Notices n(*this);
    n.photoList();
    const int cols = photos_.pickerColumns > 0 ? photos_.pickerColumns : 4;
    const int a = photos_.pickerCol + cols * photos_.pickerRow;
    if (a < 0 || a >= photos_.gaCount()) return;
    for (const QString& n :
         {pictureName(a, true), pictureName(a, false), thumbName(a, true), thumbName(a, false)})
        removeIfExists(storeFile(*this, n));
    for (int j = a + 1; j < photos_.gaCount(); ++j) {
        photos_.photoList[static_cast<size_t>(j - 1)] = photos_.photoList[static_cast<size_t>(j)];
        const bool jpeg = !photos_.photoList[static_cast<size_t>(j)].isBitmap;
        renameReplacing(storeFile(*this, pictureName(j, jpeg)),
                        storeFile(*this, pictureName(j - 1, jpeg)));
        removeIfExists(storeFile(*this, pictureName(j - 1, !jpeg)));
        renameReplacing(storeFile(*this, thumbName(j, jpeg)),
                        storeFile(*this, thumbName(j - 1, jpeg)));
        removeIfExists(storeFile(*this, thumbName(j - 1, !jpeg)));
    }
    photos_.photoList.pop_back();
    photos_.pickerRowCount = (photos_.gaCount() + cols - 1) / cols;
    refreshPhotoStrip();
}

TForm2::PhotoPictures TForm2::loadPhotoPictures(int row) {
    PhotoPictures out;
    if (row < 0 || row >= photos_.gaCount()) return out;
    const bool jpeg = !photos_.photoList[static_cast<size_t>(row)].isBitmap;
    const QString picPath = storeFile(*this, pictureName(row, jpeg));
    const QString thPath = storeFile(*this, thumbName(row, jpeg));
    // The page must stay loadable: a picture or thumbnail over what the page's budget leaves
    // (room kept for a placeholder pair in every empty slot) is taken as unreadable.
    PageLoadBudget budget = PageLoadBudget::besides(
        pages_.cache, 2 * qint64(pages_.dummy.width()) * pages_.dummy.height());
    QImage pic = jpeg
                     ? LoadJpegPreview(picPath)
                     : readBmpFile(picPath, nullptr, QImage::Format_RGB32, budget.allowance(false));
    if (!pic.isNull() && !budget.charge(false, pic.width(), pic.height())) pic = QImage();
    QImage th = pic.isNull()
                    ? QImage()
                    : readBmpFile(thPath, nullptr, QImage::Format_RGB32, budget.allowance(true));
    if (!pic.isNull() && !th.isNull()) {
        out.picture = std::move(pic);
        out.thumbnail = std::move(th);
    }
    return out;
}

QString TForm2::photoUnreadableMessage(int row) const {
    const bool jpeg = row >= 0 && row < photos_.gaCount() &&
                      !photos_.photoList[static_cast<size_t>(row)].isBitmap;
    return kMsgCannotRead + QLatin1Char('\n') + pictureName(row, jpeg);
}

void TForm2::addImg(int x, int y) {
    addImg(x, y, loadPhotoPictures(photos_.photoStripRow));
}

// Places the photo of the photo strip's current row on the page: its picture and thumbnail
// go to the next free cache slots (the 17 x 17 placeholder when they could not be read), the
// item is sized from the picture (units) and put at the drop point (canvas pixels; 0, 0: no
// drop point) or at the default place, moved by 40 units while the position is taken.
void TForm2::addImg(int x, int y, PhotoPictures pictures) {
    Notices n(*this);
    n.page(DocumentObserver::kPageItems | DocumentObserver::kPagePictures |
           DocumentObserver::kPageSelection);
    const int row = photos_.photoStripRow;
    if (row < 0 || row >= photos_.gaCount()) return;
    const TThumbnailInfo entry = photos_.photoList[static_cast<size_t>(row)];

    addItem();
    {
        TItemStatus& it = list_.items.back();
        it.kind = kPhoto;
        it.color = kColorWhite;
        it.transColor = kPhotoTransColor;
        it.photoNo = row;
        it.isBitmap = entry.isBitmap;
        it.text = entry.caption + QString::number(list_.items.size());
    }

    QImage pic = std::move(pictures.picture), th = std::move(pictures.thumbnail);
    if (pic.isNull() || th.isNull()) {
        pic = pages_.dummy;
        th = pages_.dummy;
    }
    pages_.cache.addImage(pic);
    pages_.cache.THaddImage(th);

    TItemStatus& it = list_.items.back();
    it.imageNo = pages_.cache.imageCount();
    const QImage& cached = pages_.cache.picture(std::max(1, it.imageNo));
    const int w = cached.width(), h = cached.height();
    const BookSizes sizes = bookTypeSizes(book_.bookTypeName);
    const int W = sizes.innerWidth;
    const double ratio = static_cast<double>(w) / h;
    const bool nearlySquare = 0.8 < ratio && ratio < 1.2;

    if (entry.isBitmap) {
        it.width = w / 2;
        it.height = h / 2;
    } else if (book_.isDouble()) {
        if (h >= w) {
            it.height = Round(0.7 * W);
            it.width = Round(0.7 * W * w / h);
        } else {
            it.width = Round(0.7 * W);
            it.height = Round(0.7 * W * h / w);
        }
    } else if (nearlySquare) {
        it.width = Round(0.4 * W);
        it.height = Round(0.4 * W * h / w);
    } else if (h >= w) {
        it.height = Round(0.8 * W);
        it.width = Round(0.8 * W * w / h);
    } else {
        it.width = 1490;
        it.height = Round(1490.0 * h / w);
    }

    if (x != 0 || y != 0) {
        it.centerX = Round((x - view_.cPosX()) / view_.amp());
        it.centerY = Round((y - view_.cPosY()) / view_.amp());
    } else if (book_.isDouble()) {
        int dx = book_.currentPage == 1 ? 70 : book_.isDblPMax() ? -70 : 0;
        const int half = (W - bookTypeSpine(book_.bookTypeName)) / 2;
        if (book_.pageSide == 2)
            dx = half;
        else if (book_.pageSide == 1)
            dx = -half;
        it.centerX = dx;
        it.centerY = -70;
    } else if (nearlySquare) {
        it.centerX = 200;
        it.centerY = 0;
    } else {
        it.centerX = 130;
        it.centerY = ratio > 2 ? -70 : it.height / 2 - 690;
    }

    auto taken = [&] {
        int n = 0;
        for (size_t k = 1; k < list_.items.size(); ++k)
            if (list_.items[k].centerX == it.centerX && list_.items[k].centerY == it.centerY &&
                ++n > 1)
                return true;
        return false;
    };
    while (taken()) {
        it.centerX += 40;
        it.centerY += 40;
    }
}

}  // namespace tav
