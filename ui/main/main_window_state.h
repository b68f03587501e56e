#pragma once

#include <QString>

namespace zubrik {

// The main window's state that lives from one event to the next. Form_Load gives every field
// its start value; the handlers' working values are locals of their own.
struct MainWindowState {
    int nowIndex = -1;  // slot whose folder the dialog is choosing; -1 until a select click
    // The file-list line selected whenever the source folder is listed. Wider than 16 bits so
    // that a folder of more than 32,767 pictures cannot overflow it.
    int nowListIndex = 0;
    bool picLoaded = false;
    int maxHeight = 0;
    int maxWidth = 0;
    double maxRatio = 0;
    int SeqLength = 0;
    QString dot;
};

}  // namespace zubrik
