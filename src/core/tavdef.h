#pragma once
// Shared definitions of the editor: limits, file and folder names, unit conversion, the
// rounding rule and the location of the work folder.

#include <QString>
#include <cmath>
#include <cstdint>

namespace tav {

// Limits and thresholds.
constexpr int kMaxPhotos = 150;        // photo list capacity; the store is scanned 0..150
constexpr int kPageIndexCount = 17;    // page indexes 0..16 of every book
constexpr int kJpegPreviewBase = 160;  // LoadJpegPreview picks 1/8, 1/4, 1/2 against this
constexpr int kJpegFullLimit = 4096;   // LoadJpegFull halves above this width + height
constexpr double kMmPerPoint = 0.35277777777;
constexpr std::uint64_t kLowDiskBytes = 600000000;  // free-space warning, exactly 600,000,000
constexpr int kMaxRotatableSize = 2000;  // largest photo side (units) that may turn or grow
constexpr int kCacheSlots = 16;          // page image cache: 16 pictures, 16 thumbnails
constexpr int kMaxPhotosPerHalf = 8;
constexpr int kMaxItemsPerHalf = 20;

// File and folder names inside the work folder.
inline constexpr char kWorkFolderName[] = "tav_backup_editor";
inline constexpr char kItemFileName[] = "tav.dat";
inline constexpr char kMarkerFileName[] = "tav_std.dat";
inline constexpr char kPhotoStoreFolder[] = "img";
inline constexpr char kThumbCacheFolder[] = "thumb";
inline constexpr char kUndoFolder[] = "undo";

// Section tags of the document file.
inline constexpr char kTagVersion[] = "Version";
inline constexpr char kTagPageInfo[] = "PageInfo";
inline constexpr char kTagPageImage[] = "PageImage";
inline constexpr char kTagOriginalImage[] = "OriginalImage";
inline constexpr char kTagThumb[] = "Thumb";

inline const QString kAppTitle = QStringLiteral("タヴリオ");

// Rounds to the nearest integer with halves going to the even neighbour (banker's rounding),
// the rounding rule of every unit and pixel conversion. Values beyond the int range saturate.
inline int Round(double v) {
    double r = std::nearbyint(v);
    if (!(r == r)) return 0;
    if (r >= 2147483647.0) return 2147483647;
    if (r <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(r);
}

// Typographic points to units (0.1 mm) and back.
inline int pointsToUnits(double points) {
    return Round(points * kMmPerPoint * 10);
}
inline int unitsToPoints(int units) {
    return Round(units / 10.0 / kMmPerPoint);
}
// Units to whole millimetres as the toolbar shows them.
inline int unitsToMm(int units) {
    return Round(units / 10.0);
}

// Base folder for the work folder and the single-instance lock: $TAV_WORK_BASE when set,
// otherwise the per-user application data folder. Always ends with '/'.
QString workBase();
// The work folder inside workBase(): "<workBase>tav_backup_editor".
QString defaultWorkFolder();
// Creates the folder (and parents) when missing; false when it cannot be made.
bool ensureFolder(const QString& path);
// Free bytes of the volume holding path; 0 when the path is empty or the query fails.
std::uint64_t diskFreeBytes(const QString& path);

}  // namespace tav
