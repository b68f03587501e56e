// SPDX-License-Identifier: MIT
// One transfer in a process of its own, for the crash test to kill at any of its steps:
//
//   zubrik-crash-child ARM-FILE copy|move|overwrite SOURCE-FOLDER NAME TARGET-FOLDER [undo]
//                      [companions]
//
// ARM-FILE is created just before the part under test (the transfer, or with "undo" the undo
// that follows it), so that the failing volume counts and blocks only that part's steps. With
// "companions" the picture's RAW files and sidecars go with it.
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
    bool undo = false;
    bool companions = false;
    for (int i = 6; i < argc; ++i) {
        undo = undo || std::strcmp(argv[i], "undo") == 0;
        companions = companions || std::strcmp(argv[i], "companions") == 0;
    }
    const auto arm = [armFile] { std::ofstream{armFile}; };

    RealFileSystem files;
    Destinations destinations;
    destinations.setFolder(0, FileName::fromBytes(argv[5]));
    TransferRequest request;
    request.sourceFolder = FileName::fromBytes(argv[3]);
    request.name = FileName::fromBytes(argv[4]);
    request.move = std::strcmp(argv[2], "move") == 0;
    request.overwrite = std::strcmp(argv[2], "overwrite") == 0;
    request.companions = companions;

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
