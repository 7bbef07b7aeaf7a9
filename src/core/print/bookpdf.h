#pragma once
// The whole book as one PDF: one PDF page per book page at that page's own size, in book
// order (the cover, then inner pages 1 to 30). Each page is drawn by the item pass of the
// print page bitmap, onto a QPdfWriter page whose device pixels are `dpi` dots per inch, so
// shapes become vector paths, text vector glyphs and photos images at that resolution. The
// spine strip of an inner page stays white, as on the print bitmap. The headless
// `--export-pdf` and the print screen's PDF button both go through writeBookPdf.

#include <QIODevice>
#include <QString>
#include <functional>

namespace tav {

class TForm2;
class UserFeedback;

// A book page as printed: book page 0 is the cover, the whole of page index 0 (side
// kSideNone); inner page n lies on page index n / 2 + 1, its left half (kSideLeft) for even n
// and its right half (kSideRight) for odd n.
struct BookPage {
    int number = 0;
    int pageIndex = 0;
    int side = 0;
};

// Walks the book pages of f in book order, the cover and then inner pages 1 to
// 2 * sheetCount. For each, `before` (optional) is called first; then the page index is made
// current from the work folder through the page switch with nothing selected, as a page
// change does (a page never saved is empty), unless the book page before lay on it already;
// then `visit`, which sets the side itself. A visit returning false ends the walk: false.
bool forEachBookPage(TForm2& f, const std::function<bool(const BookPage&)>& visit,
                     const std::function<void(const BookPage&)>& before = {});

// Shown by the print screen when the PDF cannot be written; nothing is left under the name.
inline const QString kPdfExportFailedText = QStringLiteral("PDFファイルを保存できませんでした。");

// The name a book page has in reports and exported files: "cover", "page01" .. "page30".
QString bookPdfPageName(int bookPage);

struct BookPdfHooks {
    // Book page `bookPage` (0 the cover) is about to be loaded (its page index), and has been
    // drawn; both are optional.
    std::function<void(int bookPage)> beforePage;
    std::function<void(int bookPage)> pageDone;
    // Why the PDF could not be made ("page03: invalid page size", "cannot start the PDF").
    std::function<void(const QString& reason)> failed;
};

// Writes every book page of f into `device`. Every page index is loaded from the work folder
// through the page switch (the current page must have been saved before) and left so: the
// caller restores the page it wants current. False when a page could not be added or the
// PDF could not be finished; the device then holds a partial PDF the caller must discard.
bool writeBookPdf(TForm2& f, QIODevice* device, int dpi, const QString& title,
                  const BookPdfHooks& hooks = {});

// The print screen's export to `path`: saves the current page, writes the book (the file
// appears only when complete; a failure leaves no file and the old one untouched), then makes
// the page index and side that were current current again. The busy box shows
// "PDF作成中..." with one progress step per book page. False, with "PDFファイルを保存できません
// でした。" shown, when the PDF could not be written.
bool exportBookPdf(TForm2& f, const QString& path, int dpi, UserFeedback& fb);

}  // namespace tav
