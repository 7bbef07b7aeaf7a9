#pragma once
// Windows code page 932 (Shift_JIS as Windows writes it): the byte form of every string in the
// editor's own files. Conversion goes through glibc iconv "CP932"; one converter pair per
// thread, so the functions are safe to call from any thread.

#include <QByteArray>
#include <QChar>
#include <QString>

namespace tav {

// Maps the JIS-variant code points that Japanese input methods and other platforms produce to
// the forms CP932 decodes to, so that encoding and decoding round-trip: U+301C -> U+FF5E,
// U+2212 -> U+FF0D, U+2016 -> U+2225, U+00A2/A3/AC -> U+FFE0/FFE1/FFE2, U+2014 -> U+2015.
QString normalizeForCp932(const QString& text);

// Encodes text as CP932 bytes after normalizeForCp932. A character that CP932 cannot hold is
// written as one '?' byte and *ok is set to false (true otherwise), so the byte length stays
// what the caller can predict and the loss is reported, never silent.
QByteArray toCp932(const QString& text, bool* ok = nullptr);

// Decodes CP932 bytes. Bytes that are not valid CP932 decode to U+FFFD each (one per byte
// skipped) and decoding goes on after them; it never fails.
QString fromCp932(const QByteArray& bytes);
QString fromCp932(const char* data, qsizetype size);

// True when every character of text (after normalisation) can be encoded; otherwise false
// and *firstBad holds the first character that cannot (for the text dialog's message).
bool cp932CanEncode(const QString& text, QChar* firstBad = nullptr);

// The first character of text that CP932 cannot hold (after normalisation), whole: both
// halves of a character beyond U+FFFF. Empty when every character can be held. Every place
// where a user's string goes into a stored file refuses the string with cp932RefusalText.
QString firstCp932Unencodable(const QString& text);
// The message refusing a text because of that character, naming it and its code point.
QString cp932RefusalText(const QString& character);

}  // namespace tav
