// Work folder layout: every path the store, the undo and the document file use, spelled out.
#include <gtest/gtest.h>

#include "io/worklayout.h"

namespace tav::test {
namespace {

TEST(WorkLayoutTest, PathsOfAWorkFolder) {
    // The root is given with a ".." step and a trailing slash on purpose: "/base/x/.." must
    // collapse to "/base", and the paths built on it must show neither.
    const WorkLayout w(QStringLiteral("/base/x/../tav_backup_editor/"));
    const struct {
        QString got;
        const char* want;
    } cases[] = {
        {w.root(), "/base/tav_backup_editor"},
        {w.pageFolder(0), "/base/tav_backup_editor/0"},
        {w.itemFile(16), "/base/tav_backup_editor/16/tav.dat"},
        {w.undoFolder(), "/base/tav_backup_editor/undo"},
        {w.undoPageFolder(3), "/base/tav_backup_editor/undo/3"},
        {WorkLayout::itemFileIn(w.undoPageFolder(3)), "/base/tav_backup_editor/undo/3/tav.dat"},
        {w.photoStore(), "/base/tav_backup_editor/img"},
        {w.thumbCache(), "/base/tav_backup_editor/thumb"},
        {w.markerFile(), "/base/tav_backup_editor/tav_std.dat"},
        {WorkLayout::workFolderIn(QStringLiteral("/tmp/q")), "/tmp/q/tav_backup_editor"},
    };
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports each
    // wrong path.
    for (const auto& c : cases) EXPECT_EQ(c.got, QString::fromLatin1(c.want));
}

// The bool does not mean the same in each function: for a page bitmap true adds the "t" prefix,
// while for photos it adds an underscore after the number. It also switches photoName from .bmp to
// .jpg, but photoThumbName keeps .bmp both ways, as 7 shows with t7_.bmp and t7.bmp.
TEST(WorkLayoutTest, FileNamesOfPicturesAndPhotos) {
    const struct {
        QString got;
        const char* want;
    } cases[] = {
        {WorkLayout::pageBitmapName(1, false), "1.bmp"},
        {WorkLayout::pageBitmapName(16, true), "t16.bmp"},
        {WorkLayout::photoName(0, true), "0_.jpg"},
        {WorkLayout::photoName(150, false), "150.bmp"},
        {WorkLayout::photoThumbName(7, true), "t7_.bmp"},
        {WorkLayout::photoThumbName(7, false), "t7.bmp"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, QString::fromLatin1(c.want));
}

}  // namespace
}  // namespace tav::test
