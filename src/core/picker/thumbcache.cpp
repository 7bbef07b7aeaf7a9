// Layout (little-endian): "TAVTHMB1", u32 count, then per entry: u16 name length, the name in
// UTF-8, i64 size, i64 modification time (ms), u8 flags (1 = failed), u32 JPEG length, the JPEG.
#include "picker/thumbcache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

namespace tav {

namespace {

// Turns a map of thumbnails into one flat block of bytes and back, and keeps that block in a file.
// Writing runs from encodeThumbCache into a QSaveFile; reading passes a file size limit, then
// decodeThumbCache pulls the fields through a Reader in the order the encoder put them. A change
// of field order or width must be made on both sides.
constexpr char kMagic[] = "TAVTHMB1";
constexpr qsizetype kMagicSize = 8;
constexpr quint32 kMaxEntries = 1'000'000;
constexpr quint32 kMaxThumbBytes = 1 << 20;
constexpr qint64 kMaxCacheFileBytes = 256LL * 1024 * 1024;

template <typename T>
void put(QByteArray& out, T v) {
    uchar b[sizeof(T)];
    qToLittleEndian<T>(v, b);
    out.append(reinterpret_cast<const char*>(b), sizeof(T));
}

// Failure sticks: after one short read, get returns zero and bytes returns empty without moving
// `at`, so a caller can read several fields and test ok once. It keeps a reference, so the array
// must outlive it.
struct Reader {
    const QByteArray& in;
    qsizetype at = 0;
    bool ok = true;
    template <typename T>
    T get() {
        if (!ok || in.size() - at < qsizetype(sizeof(T))) {
            ok = false;
            return T{};
        }
        const T v = qFromLittleEndian<T>(reinterpret_cast<const uchar*>(in.constData()) + at);
        at += sizeof(T);
        return v;
    }
    QByteArray bytes(quint32 n) {
        if (!ok || in.size() - at < qsizetype(n)) {
            ok = false;
            return {};
        }
        QByteArray b = in.mid(at, n);
        at += n;
        return b;
    }
};

}  // namespace

QString thumbCacheFileName(const QString& folder) {
    // cleanPath makes "a/b/" and "a/b" share one name. Ten hash bytes give 20 hex digits.
    const QByteArray h =
        QCryptographicHash::hash(QDir::cleanPath(folder).toUtf8(), QCryptographicHash::Sha1);
    return QString::fromLatin1(h.left(10).toHex()) + QStringLiteral(".tvc");
}

QByteArray encodeThumbCache(const ThumbCacheMap& map) {
    QByteArray out(kMagic, kMagicSize);
    put<quint32>(out, 0);  // the count, filled in at the end
    quint32 count = 0;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QByteArray name = it.key().toUtf8();
        // The decoder rejects the whole file for an empty name or an oversized JPEG, so one such
        // entry would cost all the others.
        if (name.isEmpty() || name.size() > 0xFFFF || it->jpeg.size() > kMaxThumbBytes) continue;
        ++count;
        put<quint16>(out, static_cast<quint16>(name.size()));
        out.append(name);
        put<qint64>(out, it->size);
        put<qint64>(out, it->mtimeMs);
        put<quint8>(out, it->failed ? 1 : 0);
        put<quint32>(out, static_cast<quint32>(it->jpeg.size()));
        out.append(it->jpeg);
    }
    // Skipped entries can make this smaller than map.size().
    qToLittleEndian<quint32>(count, reinterpret_cast<uchar*>(out.data()) + kMagicSize);
    return out;
}

bool decodeThumbCache(const QByteArray& bytes, ThumbCacheMap* map) {
    map->clear();
    if (bytes.size() < kMagicSize + 4 || !bytes.startsWith(QByteArray(kMagic, kMagicSize)))
        return false;
    Reader r{bytes, kMagicSize};
    const quint32 count = r.get<quint32>();
    // Every entry takes at least 23 bytes, so a count beyond that is a lie.
    if (count > kMaxEntries || qint64(count) * 23 > bytes.size() - r.at) return false;
    ThumbCacheMap out;
    // The smallest entry is 2 + 8 + 8 + 1 + 4 = 23 bytes, so a 100-byte file, with 88 left here,
    // reserves at most 3.
    out.reserve(count);
    for (quint32 i = 0; i < count && r.ok; ++i) {
        const quint16 nameLen = r.get<quint16>();
        const QString name = QString::fromUtf8(r.bytes(nameLen));
        CachedThumb e;
        e.size = r.get<qint64>();
        e.mtimeMs = r.get<qint64>();
        const quint8 flags = r.get<quint8>();
        const quint32 len = r.get<quint32>();
        if (!r.ok || flags > 1 || len > kMaxThumbBytes || name.isEmpty()) return false;
        e.failed = flags == 1;
        // A JPEG cut short clears r.ok, which ends the loop and fails the check after it.
        e.jpeg = r.bytes(len);
        out.insert(name, std::move(e));
    }
    // Trailing bytes also fail; *map is still empty then.
    if (!r.ok || r.at != bytes.size()) return false;
    *map = std::move(out);
    return true;
}

bool readThumbCache(const QString& file, ThumbCacheMap* map) {
    map->clear();
    QFile f(file);
    // The size is tested before readAll loads anything.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxCacheFileBytes) return false;
    return decodeThumbCache(f.readAll(), map);
}

bool writeThumbCache(const QString& file, const ThumbCacheMap& map) {
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = encodeThumbCache(map);
    // After a short write commit is skipped, and QSaveFile leaves the old file in place.
    return f.write(bytes) == bytes.size() && f.commit();
}

}  // namespace tav
