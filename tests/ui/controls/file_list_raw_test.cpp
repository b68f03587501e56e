// SPDX-License-Identifier: MIT
// A camera's RAW file in the file list: a line of its own only while no JPEG of its shot is
// one, when a file this program puts into the folder comes too.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#include "platform/file_name.h"
#include "tests/support/recording_platform.h"
#include "ui/controls/file_list.h"

namespace zubrik {
namespace {

QStringList lines(const FileList& list) {
    QStringList texts;
    for (int i = 0; i < list.listCount(); ++i) texts.append(list.fileNameAt(i).shown());
    return texts;
}

struct AddedCase {
    const char* what;
    bool rawFiles;
    QStringList files;  // in the folder when it is listed
    QString added;      // then put into it by this program
    QStringList linesBefore;
    QStringList linesAfter;
};

TEST(FileListRawTest, ANameAddedIsALineAsTheFolderReadAgainWouldHaveIt) {
    const std::vector<AddedCase> cases = {
        {"a RAW file beside its JPEG",
         true,
         {"IMG_0001.JPG"},
         "IMG_0001.CR2",
         {"IMG_0001.JPG"},
         {"IMG_0001.JPG"}},
        {"a RAW file alone",
         true,
         {"IMG_0001.JPG"},
         "IMG_0002.NEF",
         {"IMG_0001.JPG"},
         {"IMG_0001.JPG", "IMG_0002.NEF"}},
        {"a RAW file beside a JPEG whose base differs in case",
         true,
         {"img_0003.jpg"},
         "IMG_0003.ARW",
         {"img_0003.jpg"},
         {"IMG_0003.ARW", "img_0003.jpg"}},
        {"a RAW file beside its JPEG, the extensions in other cases",
         true,
         {"IMG_0004.Jpg"},
         "IMG_0004.arw",
         {"IMG_0004.Jpg"},
         {"IMG_0004.Jpg"}},
        {"a JPEG beside its RAW files",
         true,
         {"IMG_0005.CR2", "IMG_0005.DNG", "IMG_0006.NEF"},
         "IMG_0005.JPG",
         {"IMG_0005.CR2", "IMG_0005.DNG", "IMG_0006.NEF"},
         {"IMG_0005.JPG", "IMG_0006.NEF"}},
        {"a GIF beside a RAW file of its name",
         true,
         {"IMG_0008.CR2"},
         "IMG_0008.gif",
         {"IMG_0008.CR2"},
         {"IMG_0008.CR2", "IMG_0008.gif"}},
        {"a sidecar", true, {"IMG_0009.NEF"}, "IMG_0009.xmp", {"IMG_0009.NEF"}, {"IMG_0009.NEF"}},
        {"a RAW file, RAW files not listed",
         false,
         {"IMG_0001.JPG", "IMG_0010.NEF"},
         "IMG_0011.CR2",
         {"IMG_0001.JPG"},
         {"IMG_0001.JPG"}},
        {"a JPEG, RAW files not listed",
         false,
         {"IMG_0012.NEF"},
         "IMG_0012.JPG",
         {},
         {"IMG_0012.JPG"}},
    };
    for (const AddedCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        for (const QString& name : c.files) {
            QFile file(folder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        RecordingPlatform platform;
        FileList list(platform);
        list.setRawFilesListed(c.rawFiles);
        list.setPath(FileName::fromText(folder.path()));
        EXPECT_EQ(lines(list), c.linesBefore);
        list.addName(FileName::fromText(c.added));
        EXPECT_EQ(lines(list), c.linesAfter);
        // Read again, the folder gives the same lines.
        QFile added(folder.filePath(c.added));
        ASSERT_TRUE(added.open(QIODevice::WriteOnly));
        added.close();
        list.refresh();
        EXPECT_EQ(lines(list), c.linesAfter);
    }
}

}  // namespace
}  // namespace zubrik
