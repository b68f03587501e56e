// SPDX-License-Identifier: MIT
#pragma once

#include "platform/file_identity.h"

namespace zubrik {

// The main window's state that lives from one event to the next. Form_Load gives every field
// its start value; the handlers' working values are locals of their own.
struct MainWindowState {
    bool picLoaded = false;
    // The file the preview was decoded from, as it stood before the decode: only that file
    // is transferred.
    FileIdentity previewedFile;
    int maxHeight = 0;
    int maxWidth = 0;
};

}  // namespace zubrik
