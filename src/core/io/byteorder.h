#pragma once
// Fixed-width integers in files: little-endian (every format of the editor: item file,
// document file, bitmaps) and big-endian (EXIF blocks written by "MM" cameras), read from and
// written to byte buffers one byte at a time, so neither the host's byte order nor the
// alignment of the buffer matters. Callers check the length before reading.

#include <QByteArray>
#include <cstdint>

namespace tav::io {

inline std::uint16_t loadLe16(const void* at) {
    const auto* p = static_cast<const unsigned char*>(at);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t loadLe32(const void* at) {
    const auto* p = static_cast<const unsigned char*>(at);
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int32_t loadLeI32(const void* at) {
    return static_cast<std::int32_t>(loadLe32(at));
}
inline std::uint16_t loadBe16(const void* at) {
    const auto* p = static_cast<const unsigned char*>(at);
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline std::uint32_t loadBe32(const void* at) {
    const auto* p = static_cast<const unsigned char*>(at);
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

inline void storeLe16(void* at, std::uint16_t v) {
    auto* p = static_cast<unsigned char*>(at);
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
inline void storeLe32(void* at, std::uint32_t v) {
    auto* p = static_cast<unsigned char*>(at);
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}
inline void storeBe16(void* at, std::uint16_t v) {
    auto* p = static_cast<unsigned char*>(at);
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}
inline void storeBe32(void* at, std::uint32_t v) {
    storeBe16(at, static_cast<std::uint16_t>(v >> 16));
    storeBe16(static_cast<unsigned char*>(at) + 2, static_cast<std::uint16_t>(v));
}

// Appends to a growing buffer (writers of files and test fixtures).
inline void appendLe16(QByteArray& out, std::uint16_t v) {
    char b[2];
    storeLe16(b, v);
    out.append(b, 2);
}
inline void appendLe32(QByteArray& out, std::uint32_t v) {
    char b[4];
    storeLe32(b, v);
    out.append(b, 4);
}
inline void appendBe16(QByteArray& out, std::uint16_t v) {
    char b[2];
    storeBe16(b, v);
    out.append(b, 2);
}
inline void appendBe32(QByteArray& out, std::uint32_t v) {
    char b[4];
    storeBe32(b, v);
    out.append(b, 4);
}

}  // namespace tav::io
