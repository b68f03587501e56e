// SPDX-License-Identifier: MIT
#include "sorting/slot_set_file.h"

namespace zubrik {

namespace {

SlotSetFolder look(FileSystem& files, const FileName& folder) {
    if (!folder.isAbsolute()) return SlotSetFolder::NotAbsolute;
    const ErrorNumber listed = files.listFolder(folder).error;
    if (listed == ErrorNumber::Success) return SlotSetFolder::Taken;
    if (!files.exists(folder)) return SlotSetFolder::NotThere;
    // Opening a file as a folder fails as a path that is not there; the file itself is.
    if (listed == ErrorNumber::PathNotFound) return SlotSetFolder::NotAFolder;
    return SlotSetFolder::CannotOpen;
}

}  // namespace

ErrorNumber writeSlotSetFile(FileSystem& files, const FileName& file, const SlotFolders& folders) {
    SlotSet set;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (folders[slot]) set.folders[slot] = folders[slot]->toStdString();
    }
    return files.writeWholeFile(file, QByteArray::fromStdString(slotSetText(set)));
}

OpenedSlotSet readSlotSetFile(FileSystem& files, const FileName& file) {
    OpenedSlotSet opened;
    const WholeFile read = files.readWholeFile(file, kSlotSetFileLimit);
    opened.error = read.error;
    if (read.error != ErrorNumber::Success) return opened;
    const SlotSetReading text =
        readSlotSetText(std::string_view(read.bytes.constData(), read.bytes.size()));
    opened.fault = text.fault;
    opened.faultLine = text.line;
    if (text.fault != SlotSetFault::None) return opened;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::optional<std::string>& written = text.set.folders[slot];
        if (!written) continue;
        const FileName folder = FileName::fromStdString(*written).cleaned();
        opened.folders[slot] = folder;
        opened.found[slot] = look(files, folder);
    }
    return opened;
}

}  // namespace zubrik
