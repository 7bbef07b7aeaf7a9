#pragma once
// The editor's main window is TForm1 (shell/form1.h), the host of the screens and the bars.

#include "shell/form1.h"

namespace tav {
using MainWindow = TForm1;
}  // namespace tav
