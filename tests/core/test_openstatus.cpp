// The status of a document open: how it ended, whether the editor shows the document (only one
// read completely; otherwise the current book stays), and the
// header version kept exactly as read.
#include <QDir>

#include "support/fixtures.h"

namespace tav::test {
namespace {

class OpenStatusTest : public ModelTest {
  protected:
    QString outside(const QString& name) const { return tmp.path() + QLatin1Char('/') + name; }
    // A complete document of an empty book, written by the document writer.
    QByteArray goodDocument() {
        const QString path = outside(QStringLiteral("good.tvx"));
        EXPECT_EQ(f->writeDocument(path), 0);
        return readFile(path);
    }
};

TEST_F(OpenStatusTest, OutcomeOfEveryWayAnOpenEnds) {
    const QByteArray good = goodDocument();
    ASSERT_GT(good.size(), 41);
    QByteArray otherVersion = good;
    otherVersion[25 + 8] = 9;  // third version number 2.0.9.0
    QDir().mkpath(outside(QStringLiteral("folder.tvx")));

    using O = OpenOutcome;
    using V = std::optional<std::array<int, 4>>;
    const struct {
        const char* name;
        QByteArray bytes;  // written to the file first unless empty
        QString path;      // used instead when set
        O outcome;
        bool shown;
        V version;
    } cases[] = {
        {"good.tvx", good, {}, O::kRead, true, V{{2, 0, 2, 0}}},
        {"short.tvx", good.left(10), {}, O::kNotTav, false, V{}},
        {"noversion.tvx", good.left(20), {}, O::kOtherVersion, false, V{}},
        {"other.tvx", otherVersion, {}, O::kOtherVersion, false, V{{2, 0, 9, 0}}},
        {"cut.tvx", good.left(good.size() / 2), {}, O::kReadFailed, false, V{{2, 0, 2, 0}}},
        {"missing.tvx", {}, {}, O::kNotFound, false, V{}},
        {"folder.tvx", {}, {}, O::kNotFound, false, V{}},
        {"inside", good, workPath(QStringLiteral("inside.tvx")), O::kInsideWork, false, V{}},
        {"cancelled", {}, QStringLiteral(""), O::kCancelled, false, V{}},
    };
    for (const auto& c : cases) {
        f->document().headerVersion.reset();
        const QString path = c.path.isNull() ? outside(QLatin1String(c.name)) : c.path;
        if (!c.bytes.isEmpty()) {
            ASSERT_TRUE(writeFile(path, c.bytes));
        }
        const OpenStatus st = f->openDocument(path);
        EXPECT_EQ(st.outcome, c.outcome) << c.name;
        EXPECT_EQ(st.shown(), c.shown) << c.name;
        EXPECT_EQ(static_cast<bool>(st), c.shown) << c.name;
        EXPECT_EQ(st.readThrough(), c.outcome == O::kRead) << c.name;
        EXPECT_EQ(f->document().headerVersion, c.version) << c.name;
    }
}

TEST_F(OpenStatusTest, HeaderVersionStaysAsReadAfterTheItemFilesAreConverted) {
    const QString path = outside(QStringLiteral("doc.tvx"));
    ASSERT_TRUE(writeFile(path, goodDocument()));
    ASSERT_TRUE(f->openDocument(path).readThrough());
    EXPECT_EQ(f->document().documentVersion, (std::array<int, 4>{2, 0, 1, 0}));
    EXPECT_EQ(f->document().headerVersion, (std::array<int, 4>{2, 0, 2, 0}));
}

}  // namespace
}  // namespace tav::test
