// CP932 conversion over glibc iconv, with the normalisation of JIS-variant code points.
#include "store/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tav {

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));

// One encoder and one decoder per thread: iconv_t carries state and must not be shared.
struct Converters {
    iconv_t enc = iconv_open("CP932", "UTF-32LE");
    iconv_t dec = iconv_open("UTF-16LE", "CP932");
    Converters() = default;
    Converters(const Converters&) = delete;
    Converters& operator=(const Converters&) = delete;
    ~Converters() {
        if (enc != kNoConverter) iconv_close(enc);
        if (dec != kNoConverter) iconv_close(dec);
    }
};

Converters& converters() {
    thread_local Converters c;
    return c;
}

char32_t normalizeCodePoint(char32_t c) {
    switch (c) {
        case 0x301C:
            return 0xFF5E;  // WAVE DASH -> FULLWIDTH TILDE
        case 0x2212:
            return 0xFF0D;  // MINUS SIGN -> FULLWIDTH HYPHEN-MINUS
        case 0x2016:
            return 0x2225;  // DOUBLE VERTICAL LINE -> PARALLEL TO
        case 0x00A2:
            return 0xFFE0;  // CENT SIGN
        case 0x00A3:
            return 0xFFE1;  // POUND SIGN
        case 0x00AC:
            return 0xFFE2;  // NOT SIGN
        case 0x2014:
            return 0x2015;  // EM DASH -> HORIZONTAL BAR
        default:
            return c;
    }
}

// Encodes the code points; returns the index of the first one that could not be encoded, or
// -1. Unencodable code points become '?'.
qsizetype encodeCodePoints(const std::vector<char32_t>& cps, QByteArray& out) {
    qsizetype firstBad = -1;
    out.resize(static_cast<qsizetype>(cps.size()) * 2);
    Converters& cv = converters();
    if (cv.enc == kNoConverter) {
        // No converter on this system: only ASCII can be written faithfully.
        qsizetype o = 0;
        for (std::size_t i = 0; i < cps.size(); ++i) {
            if (cps[i] < 0x80) {
                out[o++] = static_cast<char>(cps[i]);
            } else {
                out[o++] = '?';
                if (firstBad < 0) firstBad = static_cast<qsizetype>(i);
            }
        }
        out.resize(o);
        return firstBad;
    }
    iconv(cv.enc, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(reinterpret_cast<const char*>(cps.data()));
    std::size_t inLeft = cps.size() * sizeof(char32_t);
    char* o = out.data();
    std::size_t outLeft = static_cast<std::size_t>(out.size());
    while (inLeft > 0) {
        std::size_t r = iconv(cv.enc, &in, &inLeft, &o, &outLeft);
        if (r != static_cast<std::size_t>(-1)) break;
        if (errno == EILSEQ && inLeft >= sizeof(char32_t) && outLeft >= 1) {
            if (firstBad < 0)
                firstBad = static_cast<qsizetype>((in - reinterpret_cast<const char*>(cps.data())) /
                                                  sizeof(char32_t));
            *o++ = '?';
            --outLeft;
            in += sizeof(char32_t);
            inLeft -= sizeof(char32_t);
            continue;
        }
        // EINVAL (cannot happen with whole UTF-32 units) or E2BIG (cannot happen: two bytes
        // per code point are always enough): stop rather than loop.
        if (firstBad < 0) firstBad = 0;
        break;
    }
    out.resize(o - out.data());
    return firstBad;
}

std::vector<char32_t> normalizedCodePoints(const QString& text) {
    std::vector<char32_t> cps;
    cps.reserve(static_cast<std::size_t>(text.size()));
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && p[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(p[i], p[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(c)) {
            c = 0xFFFD;  // lone surrogate: not encodable
        }
        cps.push_back(normalizeCodePoint(c));
    }
    return cps;
}

}  // namespace

QString normalizeForCp932(const QString& text) {
    QString out = text;
    for (QChar& ch : out) {
        char32_t c = normalizeCodePoint(ch.unicode());
        ch = QChar(static_cast<char16_t>(c));
    }
    return out;
}

QByteArray toCp932(const QString& text, bool* ok) {
    QByteArray out;
    qsizetype bad = encodeCodePoints(normalizedCodePoints(text), out);
    if (ok) *ok = bad < 0;
    return out;
}

bool cp932CanEncode(const QString& text, QChar* firstBad) {
    std::vector<char32_t> cps = normalizedCodePoints(text);
    QByteArray out;
    qsizetype bad = encodeCodePoints(cps, out);
    if (bad < 0) return true;
    if (firstBad) {
        // Report the original character (a UTF-16 unit; the high half for supplementary
        // characters) at that code point's position.
        qsizetype unit = 0;
        for (qsizetype i = 0; i < bad && unit < text.size(); ++i)
            unit += (text.at(unit).isHighSurrogate() && unit + 1 < text.size() &&
                     text.at(unit + 1).isLowSurrogate())
                        ? 2
                        : 1;
        *firstBad = unit < text.size() ? text.at(unit) : QChar(0xFFFD);
    }
    return false;
}

QString fromCp932(const char* data, qsizetype size) {
    if (!data || size <= 0) return QString();
    // Every CP932 byte or byte pair decodes to one UTF-16 unit, and every skipped byte to one
    // U+FFFD, so size units are always enough.
    QString out(size, Qt::Uninitialized);
    char16_t* base = reinterpret_cast<char16_t*>(out.data());
    Converters& cv = converters();
    if (cv.dec == kNoConverter) {
        for (qsizetype i = 0; i < size; ++i) {
            unsigned char b = static_cast<unsigned char>(data[i]);
            base[i] = b < 0x80 ? b : 0xFFFD;
        }
        return out;
    }
    iconv(cv.dec, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(data);
    std::size_t inLeft = static_cast<std::size_t>(size);
    char* o = reinterpret_cast<char*>(base);
    std::size_t outLeft = static_cast<std::size_t>(size) * 2;
    while (inLeft > 0) {
        std::size_t r = iconv(cv.dec, &in, &inLeft, &o, &outLeft);
        if (r != static_cast<std::size_t>(-1)) break;
        if ((errno == EILSEQ || errno == EINVAL) && outLeft >= 2) {
            // Invalid or incomplete sequence: one replacement character, skip one byte.
            char16_t repl = 0xFFFD;
            std::memcpy(o, &repl, 2);
            o += 2;
            outLeft -= 2;
            ++in;
            --inLeft;
            iconv(cv.dec, nullptr, nullptr, nullptr, nullptr);
            continue;
        }
        break;
    }
    out.resize((o - reinterpret_cast<char*>(base)) / 2);
    return out;
}

QString fromCp932(const QByteArray& bytes) {
    return fromCp932(bytes.constData(), bytes.size());
}

// ---- refusing what CP932 cannot hold ------------------------------------------------------

QString firstCp932Unencodable(const QString& text) {
    QByteArray out;
    const qsizetype bad = encodeCodePoints(normalizedCodePoints(text), out);
    if (bad < 0) return QString();
    // Walk to the UTF-16 position of code point number `bad`.
    qsizetype unit = 0;
    auto pairAt = [&](qsizetype u) {
        return u + 1 < text.size() && text.at(u).isHighSurrogate() &&
               text.at(u + 1).isLowSurrogate();
    };
    for (qsizetype i = 0; i < bad && unit < text.size(); ++i) unit += pairAt(unit) ? 2 : 1;
    if (unit >= text.size()) return QString(QChar(0xFFFD));
    return text.mid(unit, pairAt(unit) ? 2 : 1);
}

QString cp932RefusalText(const QString& character) {
    char32_t cp = character.isEmpty() ? 0xFFFD : character.at(0).unicode();
    if (character.size() >= 2 && character.at(0).isHighSurrogate() &&
        character.at(1).isLowSurrogate())
        cp = QChar::surrogateToUcs4(character.at(0), character.at(1));
    return QStringLiteral(
               "「%1」(U+%2) は保存できない文字のため使えません。"
               "この文字を削除するか、別の文字に置き換えてください。")
        .arg(character,
             QStringLiteral("%1").arg(static_cast<uint>(cp), 4, 16, QLatin1Char('0')).toUpper());
}

}  // namespace tav
