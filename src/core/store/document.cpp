// Document file (.tvx) save and open. (Being written.)
#include "document/form2.h"

namespace tav {

bool TForm2::saveData() { return false; }
int TForm2::writeDocument(const QString&) { return -1; }
int TForm2::readDocument(const QString&) { return 253; }
void TForm2::ConvertFileVer2000to2010() {}
bool TForm2::SaveFile() { return false; }
bool TForm2::openDocument(const QString&) { return false; }
bool TForm2::backupDocument(const QString&, QString&) { return false; }
bool TForm2::keepBackupAsTvw(const QString&) { return false; }
bool TForm2::rebuildFromWorkFolder() { return true; }

}  // namespace tav
