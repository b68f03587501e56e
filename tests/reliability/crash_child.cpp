// SPDX-License-Identifier: MIT
// One transfer in a process of its own, for the crash test to kill at any of its steps:
//
//   zubrik-crash-child ARM-FILE copy|move|overwrite SOURCE-FOLDER NAME TARGET-FOLDER [undo]
//
// ARM-FILE is created just before the part under test (the transfer, or with "undo" the undo
// that follows it), so that the failing volume counts and blocks only that part's steps.
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/files/real_file_system.h"
#include "sorting/destinations.h"
#include "sorting/transfer.h"
#include "sorting/undo_history.h"

int main(int argc, char** argv) {
    using namespace zubrik;
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s ARM-FILE copy|move|overwrite SOURCE NAME TARGET [undo]\n",
                     argv[0]);
        return 2;
    }
    const char* armFile = argv[1];
    const bool undo = argc > 6 && std::strcmp(argv[6], "undo") == 0;
    const auto arm = [armFile] { std::ofstream{armFile}; };

    RealFileSystem files;
    Destinations destinations;
    destinations.setFolder(0, FileName::fromBytes(argv[5]));
    TransferRequest request;
    request.sourceFolder = FileName::fromBytes(argv[3]);
    request.name = FileName::fromBytes(argv[4]);
    request.move = std::strcmp(argv[2], "move") == 0;
    request.overwrite = std::strcmp(argv[2], "overwrite") == 0;

    if (!undo) arm();
    const TransferOutcome outcome = transferFile(files, destinations, request);
    if (outcome.result != TransferResult::Done) {
        std::fprintf(stderr, "transfer failed: %d\n", static_cast<int>(outcome.error));
        return 1;
    }
    if (!undo) return 0;
    UndoHistory history;
    history.record(request, outcome);
    arm();
    const UndoOutcome undone = history.undoLast(files);
    if (undone.result != UndoResult::Undone) {
        std::fprintf(stderr, "undo failed: %d\n", static_cast<int>(undone.result));
        return 1;
    }
    return 0;
}
