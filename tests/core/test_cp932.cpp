// CP932 conversion: the decoding table that differs between libraries, the normalisation
// before encoding, unencodable characters and invalid bytes.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <thread>
#include <vector>

#include "store/cp932.h"

using namespace tav;

namespace {

// Takes ints so the tables can list values such as 0x81, which a signed char cannot hold, without
// a narrowing error in the braces. A 0 is appended like any other byte.
QByteArray bytes(std::initializer_list<int> b) {
    QByteArray out;
    for (int v : b) out.append(static_cast<char>(v));
    return out;
}

struct DecodeCase {
    // A list does not own its elements. The arrays behind it live as long as the table whose
    // braces created them, so a copied case must not outlive its table.
    std::initializer_list<int> in;
    char32_t expected;
};

}  // namespace

TEST(Cp932, DecodesTheWindowsForms) {
    const DecodeCase cases[] = {
        {{0x81, 0x60}, 0xFF5E},  // FULLWIDTH TILDE, not WAVE DASH
        {{0x81, 0x7C}, 0xFF0D},  // FULLWIDTH HYPHEN-MINUS, not MINUS SIGN
        {{0x81, 0x61}, 0x2225},  // PARALLEL TO, not DOUBLE VERTICAL LINE
        {{0x81, 0x91}, 0xFFE0},
        {{0x81, 0x92}, 0xFFE1},
        {{0x81, 0xCA}, 0xFFE2},
        {{0x87, 0x40}, 0x2460},  // circled digit one (NEC row 13)
        {{0xFA, 0x40}, 0x2170},  // small roman numeral one (IBM extension)
        {{0x5C}, 0x005C},        // backslash, not yen
        {{0x7E}, 0x007E},        // tilde, not overline
        {{0x81, 0x5C}, 0x2015},
        {{0xF0, 0x40}, 0xE000},  // user-defined area to the private use
                                 // area
        {{0x82, 0xA0}, 0x3042},  // あ
        {{0xB1}, 0xFF71},        // half-width katakana ｱ
    };
    for (const auto& c : cases) {
        const QString s = fromCp932(bytes(c.in));
        // Must be an ASSERT: at(0) below needs a non-empty string. Size 1 also shows that a byte
        // pair became a single UTF-16 unit.
        ASSERT_EQ(s.size(), 1) << std::hex << int(c.expected);
        EXPECT_EQ(s.at(0).unicode(), c.expected);
    }
}

TEST(Cp932, EncodingNormalisesJisVariants) {
    // Several inputs share one output, so encoding is not reversible for all of them: U+301C
    // becomes 81 60, which decodes to U+FF5E.
    const struct {
        char32_t in;
        std::initializer_list<int> out;
    } cases[] = {
        {0x301C, {0x81, 0x60}}, {0xFF5E, {0x81, 0x60}}, {0x2212, {0x81, 0x7C}},
        {0xFF0D, {0x81, 0x7C}}, {0x2016, {0x81, 0x61}}, {0x2225, {0x81, 0x61}},
        {0x00A2, {0x81, 0x91}}, {0x00A3, {0x81, 0x92}}, {0x00AC, {0x81, 0xCA}},
        {0x2014, {0x81, 0x5C}}, {0x2015, {0x81, 0x5C}}, {0x2460, {0x87, 0x40}},
        {0x005C, {0x5C}},
    };
    for (const auto& c : cases) {
        // Starts false, so the check below passes only if the call sets it on success.
        bool ok = false;
        EXPECT_EQ(toCp932(QString(QChar(static_cast<char16_t>(c.in))), &ok), bytes(c.out))
            << std::hex << int(c.in);
        EXPECT_TRUE(ok);
    }
    EXPECT_EQ(normalizeForCp932(QString::fromUtf16(u"a\u301Cb\u2212")),
              QString::fromUtf16(u"a\uFF5Eb\uFF0D"));
}

TEST(Cp932, FontNameIsFifteenBytes) {
    bool ok = false;
    const QByteArray b = toCp932(QStringLiteral("ＭＳ Ｐゴシック"), &ok);
    EXPECT_TRUE(ok);
    // Seven double-byte characters and one ASCII space: 7 * 2 + 1 = 15.
    EXPECT_EQ(b.size(), 15);
    EXPECT_EQ(b, bytes({0x82, 0x6C, 0x82, 0x72, 0x20, 0x82, 0x6F, 0x83, 0x53, 0x83, 0x56, 0x83,
                        0x62, 0x83, 0x4E}));
    EXPECT_EQ(fromCp932(b), QStringLiteral("ＭＳ Ｐゴシック"));
}

TEST(Cp932, RoundTripsTextWithLineBreaks) {
    // The last character has to be U+FF5E; U+301C would encode to the same bytes but come back as
    // U+FF5E and fail the comparison.
    const QString text = QStringLiteral("新しい文字\r\nＡＢＣ abc ｱｲｳ ①～");
    bool ok = false;
    const QByteArray b = toCp932(text, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(fromCp932(b), text);
}

TEST(Cp932, UnencodableCharactersBecomeOneQuestionMarkEach) {
    // é (Latin-1), an emoji (surrogate pair) and a lone surrogate.
    QString text = QStringLiteral("aé");
    text += QString::fromUcs4(U"\U0001F600");
    text += QChar(0xD800);
    text += QStringLiteral("字");
    bool ok = true;
    const QByteArray b = toCp932(text, &ok);
    EXPECT_FALSE(ok);
    // One mark each for é, the emoji and the lone surrogate: the emoji's two UTF-16 units count as
    // one character. Encoding then goes on to the last character.
    EXPECT_EQ(b, QByteArray("a???") + bytes({0x8E, 0x9A}));

    QChar bad;
    EXPECT_FALSE(cp932CanEncode(text, &bad));
    // The first failing character is reported, not a later one.
    EXPECT_EQ(bad, QChar(0x00E9));
    EXPECT_TRUE(cp932CanEncode(QString::fromUtf16(u"\u301C\u2014あ"), &bad));
    EXPECT_TRUE(cp932CanEncode(QString()));
    QString onlyEmoji = QStringLiteral("ab") + QString::fromUcs4(U"\U0001F600");
    EXPECT_FALSE(cp932CanEncode(onlyEmoji, &bad));
    // For a surrogate pair, the reported QChar is its first half.
    EXPECT_TRUE(bad.isHighSurrogate());
}

TEST(Cp932, InvalidBytesDecodeToReplacementAndDecodingGoesOn) {
    EXPECT_EQ(fromCp932(bytes({'a', 0x81})), QString::fromUtf16(u"a\uFFFD"));  // cut pair
    // How many replacements the bad bytes give is left open; the checks only need one at the start
    // and both letters kept.
    const QString s = fromCp932(bytes({0xFF, 'b', 0x81, 0x20, 'c'}));
    EXPECT_TRUE(s.startsWith(QChar(0xFFFD)));
    EXPECT_TRUE(s.contains(QLatin1Char('b')));
    EXPECT_TRUE(s.endsWith(QLatin1Char('c')));
    EXPECT_EQ(fromCp932(QByteArray()), QString());
    // Embedded zero bytes are characters like any other.
    EXPECT_EQ(fromCp932(bytes({'a', 0, 'b'})).size(), 3);
}

TEST(Cp932, ConvertsFromSeveralThreadsAtOnce) {
    std::vector<std::thread> threads;
    // Sized up front and written at one index per thread, so the counters need no lock.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &failures] {
            // The digit differs per thread, so text mixed up between threads shows as a mismatch.
            const QString text = QStringLiteral("写真%1 ＭＳ 明朝 ～").arg(t);
            for (int i = 0; i < 500; ++i)
                if (fromCp932(toCp932(text)) != text) ++failures[t];
        });
    }
    // Joining first makes the counters final before they are read.
    for (auto& th : threads) th.join();
    for (int f : failures) EXPECT_EQ(f, 0);
}
