#include "shell/booktypechange.h"

#include "book/booktype.h"
#include "book/booktypefile.h"
#include "document/form2.h"

namespace tav {

bool changeBookType(TForm2& f, const QString& newName,
                    const std::function<void(int, bool)>& highlight) {
    if (newName == f.book().bookTypeName || !findBookType(newName)) return false;
    const QString oldName = f.book().bookTypeName;
    bool ok = f.PbfSave(kPageFolder);
    for (int i = 0; i < kPageIndexCount; ++i) {
        if (highlight) highlight(i, true);
        // The page switch empties the picture cache first, so a page without pictures does
        // not save the previous page's pictures as its own; the page was saved just before.
        f.switchToPage(i, kSideKeep, TForm2::kDiscardPage);
        f.rescaleItems(oldName, newName);
        if (highlight) highlight(i, false);
        if (!f.PbfSave(kPageFolder)) ok = false;
    }
    f.book().bookTypeName = newName;
    writeBookTypeFile(f.workFolder(), newName);
    f.book().setTavType();
    if (!f.PbfSave(kPageFolder)) ok = false;
    if (newName == QLatin1String("Petit")) f.book().pageSide = 2;
    return ok;
}

}  // namespace tav
