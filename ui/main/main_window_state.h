#pragma once

#include <QString>

#include <array>

namespace zubrik {

constexpr int kSlotCount = 5;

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
    // Whether a slot has been given a folder; kept apart from the texts shown, so that a
    // folder that happens to be called "FolderName" still works.
    std::array<bool, kSlotCount> slotHasFolder{};
    // Each slot's folder with its bytes kept; the slot's text is the path as the user reads it.
    std::array<QString, kSlotCount> slotFolder{};
};

}  // namespace zubrik
