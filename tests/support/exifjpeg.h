#pragma once
// A camera-like JPEG made in code: an APP1 EXIF segment right after SOI whose IFD0 holds the
// orientation and whose IFD1 points at a small embedded JPEG (the camera's copy of the photo),
// in either byte order. Header-only, so the thumbnail benchmark makes its files the same way.

#include <QByteArray>

namespace tav::test {

// offsetFix moves the stored offset of the embedded JPEG (to make it lie).
inline QByteArray withExifThumbnail(const QByteArray& jpeg, const QByteArray& embedded,
                                    quint16 orientation = 1, bool bigEndian = false,
                                    quint32 offsetFix = 0) {
    QByteArray tiff;
    auto u16 = [&](quint32 v) {
        if (bigEndian)
            tiff.append(char(v >> 8)).append(char(v & 0xFF));
        else
            tiff.append(char(v & 0xFF)).append(char(v >> 8));
    };
    auto u32 = [&](quint32 v) {
        u16(bigEndian ? v >> 16 : v & 0xFFFF);
        u16(bigEndian ? v & 0xFFFF : v >> 16);
    };
    auto entry = [&](quint32 tag, quint32 type, quint32 value) {
        u16(tag);
        u16(type);
        u32(1);
        if (type == 3) {
            u16(value);
            u16(0);
        } else {
            u32(value);
        }
    };
    tiff.append(bigEndian ? "MM" : "II");
    u16(42);
    u32(8);
    u16(1);  // IFD0 at 8: the orientation, then IFD1 at 26
    entry(0x0112, 3, orientation);
    u32(26);
    u16(2);  // IFD1: where the embedded JPEG lies (right after it, at 56) and its length
    entry(0x0201, 4, 56 + offsetFix);
    entry(0x0202, 4, quint32(embedded.size()));
    u32(0);
    tiff.append(embedded);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray seg("\xFF\xE1", 2);
    const int len = int(payload.size()) + 2;
    seg.append(char(len >> 8)).append(char(len & 0xFF)).append(payload);
    return jpeg.left(2) + seg + jpeg.mid(2);
}

}  // namespace tav::test
