// The browser's folder model taking thumbnails in batches: each arrived thumbnail stored, one
// change notice per row changed, each row once and on its own (a notice over several rows
// would repaint the list view's whole viewport), rows outside the folder ignored.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "picker/pickerviews.h"

namespace tav::test {
namespace {

TEST(PickerFolderModelTest, BatchGivesOneSingleRowNoticePerRowChanged) {
    PickerFolderModel model;
    std::vector<PickerEntry> entries(12);
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].name = QStringLiteral("p%1.jpg").arg(i);
        entries[i].kind = PickerKind::Jpeg;
    }
    model.setEntries(entries);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QImage picture(84, 63, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QList<ThumbnailResult> batch = {
        {5, picture, false}, {3, picture, false},  {4, {}, true},        {9, picture, false},
        {3, picture, false}, {-1, picture, false}, {12, picture, false}, {0, picture, false},
    };
    model.setThumbnails(batch);
    std::vector<std::pair<int, int>> runs;
    for (const QList<QVariant>& args : changed)
        runs.emplace_back(args[0].toModelIndex().row(), args[1].toModelIndex().row());
    EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{0, 0}, {3, 3}, {4, 4}, {5, 5}, {9, 9}}));
    EXPECT_EQ(model.thumbnailsShown(), 5);  // 0, 3, 4, 5, 9; row 3 counted once
    EXPECT_EQ(model.index(4).data(PickerFolderModel::ThumbStateRole).toInt(),
              PickerFolderModel::ThumbFailed);
    EXPECT_EQ(model.index(5).data(PickerFolderModel::ThumbStateRole).toInt(),
              PickerFolderModel::ThumbShown);
    EXPECT_EQ(model.index(6).data(PickerFolderModel::ThumbStateRole).toInt(),
              PickerFolderModel::NoThumb);
    EXPECT_EQ(model.index(9).data(PickerFolderModel::ThumbRole).value<QImage>().size(),
              QSize(84, 63));
    changed.clear();
    model.setThumbnails({});
    EXPECT_TRUE(changed.isEmpty());
}

}  // namespace
}  // namespace tav::test
