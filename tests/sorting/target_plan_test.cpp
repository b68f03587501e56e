// SPDX-License-Identifier: MIT
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "sorting/target_plan.h"
#include "tests/support/recording_platform.h"
#include "tests/support/test_files.h"

namespace zubrik {
namespace {

// Checks which target planTarget chooses for a picture, and at what cost in file lookups. Each
// table row describes the files in the slot folder and the options; the test makes them in a
// temporary directory, asks for one plan and compares its kind, path and number. The platform
// counts the calls, so a plan that reaches the right name with extra lookups fails as well. A
// separate test makes the trash refuse in two ways and checks that a replace passes on the reason.
struct PlanCase {
    const char* what = "";
    QString name{};
    // Names of files made in the slot folder before planning.
    QStringList takenInSlot{};
    bool overwrite = false;
    // The picture then lies in the slot folder itself, so its name is taken by the picture and no
    // other file is needed.
    bool slotIsSource = false;
    // Empty for a first plan. -1 says that the picture's own name was found taken, and 4 that the
    // name with number 4 was, so the plan goes on from there.
    std::optional<int> takenNumber{};  // the transfer found this target taken
    // Expected:
    TargetKind kind = TargetKind::Free;
    QString targetName{};
    // -1 stands for a target that got no number; 0 is a real number, as in a0000.jpg.
    int number = -1;
    // The cost of the plan; numbering asks for the name's own number once more.
    int lstats = 0;
};

std::ostream& operator<<(std::ostream& out, const PlanCase& c) { return out << c.what; }

class TargetPlanTest : public ::testing::TestWithParam<PlanCase> {};

// The files are written directly and not through the counting platform, so the counts belong to
// the plan alone.
TEST_P(TargetPlanTest, NamesTheTargetAndWhatHappensThere) {
    const PlanCase& c = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const FileName source = test::pathIn(root, QStringLiteral("source"));
    // With slotIsSource both names mean one folder, which is made only once.
    const FileName slot = c.slotIsSource ? source : test::pathIn(root, QStringLiteral("slot"));
    ASSERT_TRUE(test::makeFolder(source));
    if (!c.slotIsSource) {
        ASSERT_TRUE(test::makeFolder(slot));
    }
    const FileName name = FileName::fromText(c.name);
    test::writeFile(source.joined(name), "picture");
    for (const QString& taken : c.takenInSlot) {
        test::writeFile(slot.joined(FileName::fromText(taken)), "x");
    }
    RecordingPlatform platform;

    // This only plans: the checks below look at the answer and the calls, and no file is copied.
    const TargetPlan plan =
        planTarget(platform, slot, source, name, c.overwrite, NumberingLimits{}, c.takenNumber);
    EXPECT_EQ(plan.kind, c.kind);
    // The path is checked for each kind. With no number left, or when the target is the picture
    // itself, it is still the picture's own name in the slot folder.
    EXPECT_EQ(plan.path.toStdString(), slot.joined(FileName::fromText(c.targetName)).toStdString());
    EXPECT_EQ(plan.number, c.number);
    EXPECT_EQ(platform.calls(Operation::Exists), c.lstats);
    // Only a replace asks the trash, about the file it replaces.
    EXPECT_EQ(platform.calls(Operation::CanKeepInTrash, plan.path),
              c.kind == TargetKind::Replaced ? 1 : 0);
    // The count over all paths matches the count for the plan's path, so the trash was asked about
    // no other file.
    EXPECT_EQ(platform.calls(Operation::CanKeepInTrash), c.kind == TargetKind::Replaced ? 1 : 0);
    // No failure is set here, so a replace hears that the trash keeps the file; plans that never
    // ask carry the same value.
    EXPECT_EQ(plan.trash, TrashCheck::Keeps);
}

// The name is taken and overwriting is on, so the plan stays a replace whatever the trash answers;
// only the trash field tells the cases apart.
TEST(TargetPlan, AReplaceCarriesWhatTheTrashSaid) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const FileName source = test::pathIn(root, QStringLiteral("source"));
    const FileName slot = test::pathIn(root, QStringLiteral("slot"));
    ASSERT_TRUE(test::makeFolder(source) && test::makeFolder(slot));
    const FileName name = FileName::fromText("a.jpg");
    test::writeFile(source.joined(name), "picture");
    test::writeFile(slot.joined(name), "old");
    RecordingPlatform platform;
    // A full disk must arrive as NoRoom and a refused permission as NoTrash. Both rounds use one
    // platform, so the second failure has to take the place of the first.
    for (const auto& [error, check] :
         {std::pair{ErrorNumber::DiskFull, TrashCheck::NoRoom},
          std::pair{ErrorNumber::PermissionDenied, TrashCheck::NoTrash}}) {
        platform.failWith(Operation::CanKeepInTrash, error);
        const TargetPlan plan = planTarget(platform, slot, source, name, true, NumberingLimits{});
        EXPECT_EQ(plan.kind, TargetKind::Replaced);
        EXPECT_EQ(plan.trash, check);
    }
}

// Its number is 3, so numbering goes on with 4 and keeps the four digits: IMG_0004.jpg.
const QString kName = QStringLiteral("IMG_0003.jpg");

// A free name costs one lookup. A taken IMG_0003.jpg costs three: the name, its own number once
// more, then 0004; with that taken too, 0005 is the fourth. a.jpg has no number to ask again, so
// a0000.jpg is found with the second. p9990.jpg asks twice and has no further number to try. With
// takenNumber set the first lookup is skipped: after 4 only 0005 is asked, and after -1 a.jpg goes
// straight to a0000.jpg, although only A.JPG lies in the folder and overwriting is on.
INSTANTIATE_TEST_SUITE_P(
    Table, TargetPlanTest,
    ::testing::Values(PlanCase{.what = "a free name costs one lstat",
                               .name = kName,
                               .kind = TargetKind::Free,
                               .targetName = kName,
                               .lstats = 1},
                      PlanCase{.what = "a taken name gets the next number",
                               .name = kName,
                               .takenInSlot = {kName},
                               .kind = TargetKind::Numbered,
                               .targetName = QStringLiteral("IMG_0004.jpg"),
                               .number = 4,
                               .lstats = 3},
                      PlanCase{.what = "numbering skips taken numbers",
                               .name = kName,
                               .takenInSlot = {kName, QStringLiteral("IMG_0004.jpg")},
                               .kind = TargetKind::Numbered,
                               .targetName = QStringLiteral("IMG_0005.jpg"),
                               .number = 5,
                               .lstats = 4},
                      PlanCase{.what = "a name without digits gets them",
                               .name = QStringLiteral("a.jpg"),
                               .takenInSlot = {QStringLiteral("a.jpg")},
                               .kind = TargetKind::Numbered,
                               .targetName = QStringLiteral("a0000.jpg"),
                               .number = 0,
                               .lstats = 2},
                      PlanCase{.what = "the source folder as slot numbers a copy",
                               .name = kName,
                               .slotIsSource = true,
                               .kind = TargetKind::Numbered,
                               .targetName = QStringLiteral("IMG_0004.jpg"),
                               .number = 4,
                               .lstats = 3},
                      PlanCase{.what = "no free number is said so",
                               .name = QStringLiteral("p9990.jpg"),
                               .takenInSlot = {QStringLiteral("p9990.jpg")},
                               .kind = TargetKind::NumbersRanOut,
                               .targetName = QStringLiteral("p9990.jpg"),
                               .lstats = 2},
                      PlanCase{.what = "overwrite replaces a taken name",
                               .name = kName,
                               .takenInSlot = {kName},
                               .overwrite = true,
                               .kind = TargetKind::Replaced,
                               .targetName = kName,
                               .lstats = 1},
                      PlanCase{.what = "overwrite onto a free name replaces nothing",
                               .name = kName,
                               .overwrite = true,
                               .kind = TargetKind::Free,
                               .targetName = kName,
                               .lstats = 1},
                      PlanCase{.what = "overwrite onto itself is the same file",
                               .name = kName,
                               .overwrite = true,
                               .slotIsSource = true,
                               .kind = TargetKind::SameFile,
                               .targetName = kName,
                               .lstats = 1},
                      // The transfer found its target taken when the file got there.
                      PlanCase{.what = "an own name found taken is numbered, overwrite or not",
                               .name = QStringLiteral("a.jpg"),
                               .takenInSlot = {QStringLiteral("A.JPG")},
                               .overwrite = true,
                               .takenNumber = -1,
                               .kind = TargetKind::Numbered,
                               .targetName = QStringLiteral("a0000.jpg"),
                               .number = 0,
                               .lstats = 1},
                      PlanCase{.what = "a number found taken moves on past it",
                               .name = kName,
                               .takenInSlot = {kName},
                               .takenNumber = 4,
                               .kind = TargetKind::Numbered,
                               .targetName = QStringLiteral("IMG_0005.jpg"),
                               .number = 5,
                               .lstats = 1},
                      PlanCase{.what = "an own name found taken with no number left",
                               .name = QStringLiteral("p9990.jpg"),
                               .takenInSlot = {QStringLiteral("p9990.jpg")},
                               .overwrite = true,
                               .takenNumber = -1,
                               .kind = TargetKind::NumbersRanOut,
                               .targetName = QStringLiteral("p9990.jpg"),
                               .lstats = 1}));

}  // namespace
}  // namespace zubrik
