#pragma once
// WorkLayout: where everything lives in a work folder. Every path into a work folder is made
// here, so the layout is written down once:
//
//   <work>/<page>/tav.dat            item file of page index 0..16, with its bitmaps
//   <work>/undo/<page>/tav.dat       the one-level undo snapshot of that page
//   <work>/<page>/N.bmp, tN.bmp      picture and thumbnail of cache slot N (1..16)
//   <work>/img                       photo store: photo i as i_.jpg + ti_.bmp (JPEG) or
//                                    i.bmp + ti.bmp (bitmap)
//   <work>/thumb                     thumbnail cache
//   <work>/tav_std.dat               marker of a work folder that holds a document
//
// A work folder is "tav_backup_editor" inside a base folder (the per-user data folder, or a
// private temporary folder of the tests and the headless commands).

#include <QString>

namespace tav {

class WorkLayout {
  public:
    // root: the work folder; made absolute and clean, without trailing separator.
    explicit WorkLayout(const QString& root);

    // The work folder "tav_backup_editor" inside base.
    static QString workFolderIn(const QString& base);
    // A file or folder name inside folder.
    static QString child(const QString& folder, const QString& name);
    // The item file of a page folder.
    static QString itemFileIn(const QString& pageFolder);
    // Name of the picture (or thumbnail) of page image cache slot n in a page folder.
    static QString pageBitmapName(int n, bool thumb);
    // Names of photo i's picture and thumbnail in the photo store.
    static QString photoName(int i, bool jpeg);
    static QString photoThumbName(int i, bool jpeg);

    const QString& root() const { return root_; }
    QString pageFolder(int page) const;
    QString undoFolder() const;
    QString undoPageFolder(int page) const;
    QString itemFile(int page) const { return itemFileIn(pageFolder(page)); }
    QString photoStore() const;
    QString photoStoreFile(const QString& name) const { return child(photoStore(), name); }
    QString thumbCache() const;
    QString markerFile() const;

  private:
    QString root_;
};

}  // namespace tav
