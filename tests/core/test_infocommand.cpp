// Headless --info: JSON of a saved document, opened in a private work folder; unreadable
// documents end with the open's message on stderr and a non-zero exit code.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "headless/infocommand.h"
#include "imaging/bmp.h"
#include "store/itemfile.h"
#include "support/fixtures.h"

namespace tav::test {
namespace {

// Runs the command in-process on string streams, so a test can check the exit code, the output and
// the error text of one call. The inherited model serves to produce the document that the command
// then reads.
class InfoTest : public ModelTest {
  protected:
    // Both strings are emptied first, so assertions after a call see that call's text and nothing
    // left over from an earlier one.
    int run(const QStringList& args) {
        outText.clear();
        errText.clear();
        QTextStream out(&outText), err(&errText);
        const int rc = runInfoCommand(args, out, err);
        out.flush();
        err.flush();
        return rc;
    }
    QString doc() const { return tmp.path() + QStringLiteral("/book.tvx"); }
    QString outText, errText;
};

TEST_F(InfoTest, PrintsPagesItemsPicturesAndPhotos) {
    // Slot 0 is a placeholder: real items start at index 1, and the count of 2 passed to
    // writeItemFile leaves it out.
    std::vector<TItemStatus> page(1);
    TItemStatus text = makeItem(kText, 10, 20, 300, 35);
    text.text = QStringLiteral("こんにちは");
    text.color = 0x000000FF;
    page.push_back(text);
    TItemStatus photo = makeItem(kPhoto, -5, 6, 400, 300);
    photo.imageNo = 1;
    photo.photoNo = 0;
    photo.angle = 30;
    page.push_back(photo);
    QDir().mkpath(workPath("2"));
    ASSERT_EQ(writeItemFile(workPath("2/tav.dat"), page, 2), 0);
    ASSERT_TRUE(writeBmpFile(workPath("2/1.bmp"), solidImage(40, 30, qRgb(9, 9, 9))));
    ASSERT_TRUE(writeBmpFile(workPath("2/t1.bmp"), solidImage(8, 6, qRgb(9, 9, 9))));
    const QString bmp = tmp.path() + QStringLiteral("/p.bmp");
    ASSERT_TRUE(writeBmpFile(bmp, solidImage(12, 10, qRgb(1, 1, 1))));
    ASSERT_TRUE(f->FileExtSub(bmp, 0));
    f->book().bookTypeName = QStringLiteral("ピクノート S");
    // SaveFile takes its target path from this queued answer, so it has to be set before the call.
    fb.dialogAnswers = {doc()};
    ASSERT_TRUE(f->SaveFile());
    // Taken after saving and before the run, so a difference at the end can come only from the
    // info command.
    const auto workBefore = readFile(workPath("2/tav.dat"));

    ASSERT_EQ(run({doc()}), 0) << errText.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(outText.toUtf8()).object();
    EXPECT_EQ(root["bookType"]["code"].toString(), QStringLiteral("TavCard         "));
    EXPECT_EQ(root["bookType"]["name"].toString(), QStringLiteral("ピクノート S"));
    EXPECT_EQ(root["version"].toArray(), (QJsonArray{2, 0, 2, 0}));
    const QJsonArray pages = root["pages"].toArray();
    // The page list has a fixed place for pages without data: one page was written here, yet 17
    // are listed, and page 5 appears with stored false.
    ASSERT_EQ(pages.size(), 17);
    const QJsonObject p2 = pages[2].toObject();
    EXPECT_EQ(p2["width"].toInt(), 1050);
    const QJsonArray items = p2["items"].toArray();
    ASSERT_EQ(items.size(), 2);
    // The JSON array has no placeholder, so index 0 here is page[1] above.
    EXPECT_EQ(items[0]["kindName"].toString(), QStringLiteral("text"));
    EXPECT_EQ(items[0]["text"].toString(), QStringLiteral("こんにちは"));
    EXPECT_EQ(items[0]["color"].toString(), QStringLiteral("0x000000FF"));
    EXPECT_EQ(items[0]["font"]["name"].toString(), QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(items[1]["box"]["width"].toInt(), 400);
    EXPECT_EQ(items[1]["angle"].toInt(), 30);
    EXPECT_EQ(items[1]["imageNo"].toInt(), 1);
    const QJsonArray pics = p2["pictures"].toArray();
    ASSERT_EQ(pics.size(), 1);
    // The picture is 40 x 30 and its thumbnail 8 x 6, so swapping the two would show up in these
    // checks.
    EXPECT_EQ(pics[0]["width"].toInt(), 40);
    EXPECT_EQ(pics[0]["thumbHeight"].toInt(), 6);
    EXPECT_FALSE(pages[5]["stored"].toBool());
    const QJsonArray photos = root["photos"].toArray();
    ASSERT_EQ(photos.size(), 1);
    EXPECT_EQ(photos[0]["caption"].toString(), QStringLiteral("画像"));
    EXPECT_EQ(photos[0]["width"].toInt(), 12);
    // The user's work folder is not touched.
    EXPECT_EQ(readFile(workPath("2/tav.dat")), workBefore);
}

TEST_F(InfoTest, UnreadableDocumentsFail) {
    struct Case {
        QByteArray bytes;
        QString message;
    };
    // Both inputs repeat the same byte, so length alone decides the message: 16 bytes are refused
    // as a foreign file, 64 bytes as another version.
    const std::vector<Case> cases = {
        {QByteArray(16, '\x07'), QStringLiteral("タヴリオ用のファイルではありません。")},
        {QByteArray(64, '\x07'), QStringLiteral("異なるバージョンのファイルです。")},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeFile(doc(), c.bytes));
        EXPECT_NE(run({doc()}), 0);
        // A failed run writes no JSON at all, so a caller cannot mistake part of a result for a
        // document.
        EXPECT_TRUE(outText.isEmpty());
        EXPECT_EQ(errText.trimmed(), c.message);
    }
    EXPECT_NE(run({tmp.path() + QStringLiteral("/missing.tvx")}), 0);
    // Compared by its start, which leaves room for details after the message.
    EXPECT_TRUE(errText.startsWith(QStringLiteral("指定されたファイルが見つかりません。")));
    // A call without arguments has its own exact code, while the failures above need only be
    // non-zero.
    EXPECT_EQ(run({}), 2);
}

}  // namespace
}  // namespace tav::test
