// Drives the program's real file dialogs from a timer, as a user would: for GUI tests and the
// screenshot tour.
#pragma once

#include <QString>

// Waits for the next modal file dialog, chooses path in it (a file, or a folder for a folder dialog)
// and accepts it; tries again for as long as the dialog stays open.
void acceptNextFileDialog(const QString& path);
