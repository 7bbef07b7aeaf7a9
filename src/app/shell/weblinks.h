#pragma once
// The three web locations of the bottom bar (user guide, download page, contact page). They
// are read from the application settings (group "web": help, download, contact); without a
// setting the help button opens the user guide installed with the program, and the other two
// open the guide's pages on getting new versions and on asking questions.

#include <QUrl>

namespace tav {

enum class WebLink { Help, Download, Contact };

// The installed user guide (index.html), searched beside the program and in the data folder
// of its installation prefix; empty when it is not found.
QString userGuidePath();
QUrl webLocation(WebLink link);

}  // namespace tav
