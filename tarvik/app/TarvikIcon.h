#pragma once
// The program's icon (dialog and tray), drawn once: no image file has to be installed beside the program.
#include <QIcon>

QIcon TarvikIcon();
