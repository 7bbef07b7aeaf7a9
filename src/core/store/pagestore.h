#pragma once
// PageStore: the pictures of the current page held in memory (the page image cache), the
// work picture of a photo being added and the placeholder of an unreadable photo, and the
// busy flag of a page store write. Reading and writing page folders is TForm2's (PbfSave,
// PbfLoad), as it joins the items, the book state and these pictures.

#include <QImage>

#include "store/imagecache.h"

namespace tav {

// Where a page snapshot goes: the page's own folder in the work folder, or the "undo"
// folder with the items only (kUndoItems) or with the pictures too (kUndoAll).
// Shown when the page being left cannot be written to its page folder; the page stays current.
inline const QString kMsgPageNotSaved = QStringLiteral(
    "ページを保存できませんでした。ディスクの空き容量を確認してください。このページはそのまま"
    "編集を続けられます。");

enum PageStoreKind : int { kPageFolder = -1, kUndoItems = 1, kUndoAll = 2 };

class PageStore {
  public:
    PageStore();

    PageImageCache cache;
    QImage g;      // work picture used while adding a photo
    QImage dummy;  // 17 x 17 placeholder for a photo whose files cannot be read
    bool pageStoreBusy = false;

    int cacheWidth(int n) const { return cache.imageDrawing(n, false).width(); }
    int cacheHeight(int n) const { return cache.imageDrawing(n, false).height(); }
};

}  // namespace tav
