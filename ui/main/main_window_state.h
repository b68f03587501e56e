#pragma once

namespace zubrik {

// The main window's state that lives from one event to the next. Form_Load gives every field
// its start value; the handlers' working values are locals of their own.
struct MainWindowState {
    bool picLoaded = false;
    int maxHeight = 0;
    int maxWidth = 0;
};

}  // namespace zubrik
