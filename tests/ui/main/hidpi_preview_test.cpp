// SPDX-License-Identifier: MIT
// The preview on a screen of device pixel ratio 2 (this executable runs with
// QT_SCALE_FACTOR=2): the box keeps its size in device-independent pixels, and the picture is
// decoded at twice that, so it is sharp.
#include "tests/ui/window_fixture.h"
#include "ui/controls/directory_list.h"
#include "ui/controls/picture_box.h"

namespace zubrik {
namespace {

TEST_F(WindowTest, AtRatioTwoThePictureIsDecodedAtTwiceTheBoxSize) {
    open();
    settle();
    ASSERT_EQ(window->devicePixelRatioF(), 2.0) << "run with QT_SCALE_FACTOR=2";
    const struct {
        const char* name;
        const char* format;
        QSize natural;
        QSize box;      // device-independent pixels
        QSize decoded;  // device pixels
    } cases[] = {
        {"p.jpg", "JPEG", {1092, 1444}, {273, 361}, {546, 722}},
        {"p.bmp", "BMP", {1092, 1444}, {273, 361}, {546, 722}},
        {"small.bmp", "BMP", {100, 100}, {273, 273}, {546, 546}},
        {"wide.jpg", "JPEG", {4000, 1000}, {273, 68}, {546, 137}},
    };
    auto* preview = find<PictureBox>(QStringLiteral("Picture1"));
    int folderNumber = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QString::number(folderNumber++));
        settle();
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QLatin1Char('/') + QLatin1String(c.name);
        writePicture(file, c.natural.width(), c.natural.height(), c.format);
        settle();
        ASSERT_TRUE(
            find<DirectoryList>(QStringLiteral("dirList"))->setPath(FileName::fromText(folder)));
        ASSERT_TRUE(filesListed());
        settle();
        ASSERT_TRUE(window->state().picLoaded);
        EXPECT_EQ(preview->size(), c.box);
        EXPECT_EQ(preview->picture().size(), c.decoded);
        EXPECT_EQ(preview->picture().devicePixelRatio(), 2.0);
    }
    settle();
    EXPECT_TRUE(platform.messages.isEmpty());
}

}  // namespace
}  // namespace zubrik
