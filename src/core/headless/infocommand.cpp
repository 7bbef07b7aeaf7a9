// `--info DOCUMENT.tvx`: opens the document into a private temporary work folder (never the
// user's own) and prints what it holds as JSON: book type, version, every page's items and
// pictures, and the photo list.
#include "headless/infocommand.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "book/booktype.h"
#include "document/form2.h"
#include "feedback/userfeedback.h"
#include "headless/privatedocument.h"

namespace tav {

namespace {

// The value is zero-padded to eight hex digits, and toUpper() touches only the digits, so 255
// becomes "0x000000FF" with a small x.
QString colorText(std::uint32_t c) {
    return QStringLiteral("0x") +
           QString::number(c, 16).rightJustified(8, QLatin1Char('0')).toUpper();
}

// A kind outside the four known values gives "broken" instead of failing; itemJson() writes the
// raw number beside it, so the stored value can still be seen.
const char* kindName(int kind) {
    switch (kind) {
        case kText:
            return "text";
        case kPhoto:
            return "photo";
        case kEllipse:
            return "ellipse";
        case kRectangle:
            return "rectangle";
        default:
            return "broken";
    }
}

// Builds the object from the item alone, without looking at the page or the picture cache; the box
// is given by its centre and size, not by its corners.
QJsonObject itemJson(const TItemStatus& it) {
    QJsonObject o;
    o[QStringLiteral("kind")] = it.kind;
    o[QStringLiteral("kindName")] = QLatin1String(kindName(it.kind));
    o[QStringLiteral("box")] = QJsonObject{{QStringLiteral("centerX"), it.centerX},
                                           {QStringLiteral("centerY"), it.centerY},
                                           {QStringLiteral("width"), it.width},
                                           {QStringLiteral("height"), it.height}};
    o[QStringLiteral("angle")] = it.angle;
    o[QStringLiteral("color")] = colorText(it.color);
    o[QStringLiteral("font")] = QJsonObject{{QStringLiteral("name"), it.fontName},
                                            {QStringLiteral("size"), it.fontSize},
                                            {QStringLiteral("linePitch"), it.linePitch},
                                            {QStringLiteral("align"), it.align}};
    o[QStringLiteral("text")] = it.text;
    o[QStringLiteral("isBitmap")] = it.isBitmap;
    o[QStringLiteral("imageNo")] = it.imageNo;
    o[QStringLiteral("photoNo")] = it.photoNo;
    return o;
}

}  // namespace

// Only the finished JSON goes to out; usage and open errors go to err. Returns 2 for bad
// arguments, 1 when the document was not read through and 0 otherwise.
int runInfoCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.size() != 1 || args[0].isEmpty()) {
        err << "usage: tav-editor --info DOCUMENT.tvx\n";
        return 2;
    }
    const QString path = args[0];
    PrivateDocument doc(path);
    const QStringList messages = doc.messages();
    if (!doc.ok()) {
        for (const QString& m : messages) err << m << '\n';
        // Keeps exit code 1 from coming without any explanation when the open recorded no message.
        if (messages.isEmpty()) err << "cannot open " << path << '\n';
        return 1;
    }
    TForm2& form = doc.model();
    QJsonArray version;  // the four numbers of the document header, as read
    // Without a header version the array stays empty, but the key is still written.
    if (form.document().headerVersion)
        for (int v : *form.document().headerVersion) version.append(v);

    QJsonObject root;
    // Null for a code that is not in the table; the name then comes from the book itself.
    const BookTypeInfo* type = findBookTypeByCode(form.book().documentTypeCode);
    root[QStringLiteral("bookType")] = QJsonObject{
        {QStringLiteral("code"), form.book().documentTypeCode},
        {QStringLiteral("name"), type ? QString::fromUtf8(type->name) : form.book().bookTypeName}};
    root[QStringLiteral("version")] = version;

    QJsonArray pages;
    // Runs over every possible page index, not just the book's pageCount, so an index without a
    // page folder is listed too, with "stored" false.
    for (int p = 0; p < kPageIndexCount; ++p) {
        const bool hasFolder = QFileInfo(form.layout().pageFolder(p)).isDir();
        // The form holds one current page, so size, items and pictures below must be read before
        // the next switch. kDiscardPage leaves the previous page unsaved, as the document is only
        // read.
        form.switchToPage(p, kSideNone, TForm2::kDiscardPage);
        QJsonObject page;
        page[QStringLiteral("index")] = p;
        page[QStringLiteral("stored")] = hasFolder;
        page[QStringLiteral("width")] = form.book().pageWidth;
        page[QStringLiteral("height")] = form.book().pageHeight;
        QJsonArray items;
        // Items count from 1 and High() is the last one in use, so entry 0 is left out.
        for (int i = 1; i <= form.list().High(); ++i)
            items.append(itemJson(form.list().items[static_cast<size_t>(i)]));
        page[QStringLiteral("items")] = items;
        QJsonArray pictures;
        for (int n = 1; n <= kCacheSlots; ++n) {
            const QImage& pic = form.pages().cache.picture(n);
            const QImage& th = form.pages().cache.thumbnail(n);
            // A slot is skipped only when both images are missing; if just one is, its width and
            // height are written as 0.
            if (pic.isNull() && th.isNull()) continue;
            pictures.append(QJsonObject{{QStringLiteral("slot"), n},
                                        {QStringLiteral("width"), pic.width()},
                                        {QStringLiteral("height"), pic.height()},
                                        {QStringLiteral("thumbWidth"), th.width()},
                                        {QStringLiteral("thumbHeight"), th.height()}});
        }
        page[QStringLiteral("pictures")] = pictures;
        pages.append(page);
    }
    root[QStringLiteral("pages")] = pages;

    QJsonArray photos;
    // Unlike items and picture slots, photos count from 0.
    for (int i = 0; i < form.photos().gaCount(); ++i) {
        const TThumbnailInfo& e = form.photos().photoList[static_cast<size_t>(i)];
        photos.append(QJsonObject{{QStringLiteral("index"), i},
                                  {QStringLiteral("caption"), e.caption},
                                  {QStringLiteral("isBitmap"), e.isBitmap},
                                  {QStringLiteral("width"), e.width},
                                  {QStringLiteral("height"), e.height}});
    }
    root[QStringLiteral("photos")] = photos;
    // Messages the open showed that did not stop it (an unreadable photo, for example).
    QJsonArray notes;
    // Fetched again instead of reusing the list from the open, so anything recorded while the
    // pages were loaded is included.
    for (const QString& m : doc.messages()) notes.append(m);
    root[QStringLiteral("messages")] = notes;

    // QJsonObject keeps its keys sorted, so the order of the insertions above does not show in the
    // output; the arrays do keep theirs.
    out << QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
    return 0;
}

}  // namespace tav
