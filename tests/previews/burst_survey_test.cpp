// SPDX-License-Identifier: MIT
// The bursts around the line the user is on, without a window: which frames are read, which
// decoded, and the sharpest of each burst marked once and only once it is known.
#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#include "previews/burst_survey.h"
#include "tests/support/exif_bytes.h"
#include "tests/support/recording_platform.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"

namespace zubrik {
namespace {

enum class Focus { Sharp, Soft, Blurred, Faulty };

struct Shot {
    std::optional<int> second;  // of the camera's clock; none: the file has no date
    Focus focus = Focus::Blurred;
};

QByteArray jpegOf(Focus focus) {
    QImage picture(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            picture.setPixel(x, y,
                             ((x / 3 + y / 3) % 2) != 0 ? qRgb(235, 225, 210) : qRgb(25, 30, 40));
        }
    }
    if (focus == Focus::Soft) {
        picture =
            picture.scaled(picture.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else if (focus == Focus::Blurred || focus == Focus::Faulty) {
        picture =
            picture.scaled(picture.size() / 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", 95);
    return bytes;
}

class BurstSurveyTest : public ::testing::Test {
protected:
    // Writes the shots as IMG_0000.JPG on, in the list's order.
    std::vector<FileName> write(const std::vector<Shot>& shots) {
        std::vector<FileName> lines;
        for (std::size_t i = 0; i < shots.size(); ++i) {
            const FileName path = FileName::fromText(
                dir_.filePath(QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'))));
            QByteArray jpeg = jpegOf(shots[i].focus);
            if (shots[i].second) {
                test::CameraShot camera;
                const int s = *shots[i].second;
                camera.dateTaken = QStringLiteral("2026:11:03 14:%1:%2")
                                       .arg(s / 60, 2, 10, QLatin1Char('0'))
                                       .arg(s % 60, 2, 10, QLatin1Char('0'))
                                       .toLatin1();
                jpeg = test::withExif(jpeg, test::tiffBlock(camera));
            }
            // The date is there, the picture after it is not.
            if (shots[i].focus == Focus::Faulty) jpeg = jpeg.left(jpeg.indexOf("\xFF\xDB", 4));
            test::writeFile(path, jpeg);
            lines.push_back(path);
        }
        return lines;
    }
    static std::vector<int> marked(const BurstSurvey& survey, const std::vector<FileName>& lines) {
        std::vector<int> marks;
        for (std::size_t line = 0; line < lines.size(); ++line) {
            if (survey.isSharpest(lines[line])) marks.push_back(static_cast<int>(line));
        }
        return marks;
    }
    static void lookAround(BurstSurvey& survey, const std::vector<FileName>& lines, int line) {
        survey.lookAround(BurstSurvey::around(line, static_cast<int>(lines.size()), [&](int i) {
            return lines[static_cast<std::size_t>(i)];
        }));
    }
    bool settle(const BurstSurvey& survey) {
        return test::waitUntil([&] { return survey.idle(); });
    }

    QTemporaryDir dir_;
    RecordingPlatform platform_;
};

TEST_F(BurstSurveyTest, TheSharpestOfEachBurstAroundIsMarkedAndOnlyBurstsAreDecoded) {
    const auto lines = write({
        {0, Focus::Soft},      // the line the user is on, alone: read, not decoded
        {10, Focus::Sharp},    // alone: read, not decoded
        {20, Focus::Blurred},  // a burst of four
        {21, Focus::Soft},
        {22, Focus::Sharp},
        {24, Focus::Blurred},
        {40, Focus::Sharp},  // alone
        {50, Focus::Soft},   // a burst of two
        {51, Focus::Sharp},
        {std::nullopt, Focus::Sharp},  // no date: no one's neighbour
    });
    BurstSurvey survey(platform_);
    lookAround(survey, lines, 0);
    ASSERT_TRUE(settle(survey));

    EXPECT_EQ(marked(survey, lines), (std::vector<int>{4, 8}));
    for (int line = 0; line < 10; ++line) {
        const bool decoded = (line >= 2 && line <= 5) || line == 7 || line == 8;
        EXPECT_EQ(platform_.calls(Operation::ReadFacts, lines[line]), 1) << line;
        EXPECT_EQ(platform_.calls(Operation::LoadPicture, lines[line]), decoded ? 1 : 0) << line;
        EXPECT_EQ(survey.sharpness(lines[line]).has_value(), decoded) << line;
    }
    EXPECT_GT(*survey.sharpness(lines[4]), *survey.sharpness(lines[3]));
    EXPECT_GT(*survey.sharpness(lines[3]), *survey.sharpness(lines[2]));
}

TEST_F(BurstSurveyTest, ABurstLongerThanTheLinesAroundIsFollowedAndItsMarkNeverMoves) {
    std::vector<Shot> shots;
    shots.reserve(31);
    for (int i = 0; i < 30; ++i) shots.push_back({i, i == 25 ? Focus::Sharp : Focus::Soft});
    shots.push_back({200, Focus::Sharp});  // past the burst: alone, and never decoded
    const auto lines = write(shots);
    BurstSurvey survey(platform_);
    std::vector<std::vector<int>> seen;
    QObject::connect(&survey, &BurstSurvey::changed,
                     [&] { seen.push_back(marked(survey, lines)); });
    lookAround(survey, lines, 0);
    ASSERT_TRUE(settle(survey));

    EXPECT_EQ(marked(survey, lines), std::vector<int>{25});
    for (const std::vector<int>& marks : seen) {
        EXPECT_TRUE(marks.empty() || marks == std::vector<int>{25}) << "a mark on a frame it left";
    }
    EXPECT_EQ(platform_.calls(Operation::LoadPicture, lines[30]), 0);
}

TEST_F(BurstSurveyTest, ABurstLongerThanCanBeFollowedIsMarkedOnlyOnceSeenWhole) {
    std::vector<Shot> shots;
    shots.reserve(90);
    for (int i = 0; i < 90; ++i) {
        const bool inBurst = i >= 5 && i <= 80;
        shots.push_back({inBurst ? 100 + i : i * 1000, i == 75 ? Focus::Sharp : Focus::Soft});
    }
    const auto lines = write(shots);
    BurstSurvey survey(platform_);
    lookAround(survey, lines, 0);
    ASSERT_TRUE(settle(survey));
    EXPECT_TRUE(marked(survey, lines).empty()) << "a burst judged before its end was read";

    lookAround(survey, lines, 40);
    ASSERT_TRUE(settle(survey));
    EXPECT_EQ(marked(survey, lines), std::vector<int>{75});
}

TEST_F(BurstSurveyTest, AFrameThatCannotBeDecodedIsNeverTheSharpestAndHoldsNoBurstBack) {
    const auto lines =
        write({{0, Focus::Soft}, {1, Focus::Faulty}, {2, Focus::Sharp}, {3, Focus::Blurred}});
    BurstSurvey survey(platform_);
    lookAround(survey, lines, 1);
    ASSERT_TRUE(settle(survey));
    EXPECT_EQ(marked(survey, lines), std::vector<int>{2});
    EXPECT_FALSE(survey.sharpness(lines[1]));
}

TEST_F(BurstSurveyTest, WhatIsKnownOfAFileStillListedIsKeptWhenTheListChanges) {
    const auto lines =
        write({{0, Focus::Soft}, {1, Focus::Sharp}, {2, Focus::Blurred}, {30, Focus::Sharp}});
    BurstSurvey survey(platform_);
    lookAround(survey, lines, 0);
    ASSERT_TRUE(settle(survey));
    ASSERT_EQ(marked(survey, lines), std::vector<int>{1});

    // The sharp frame sent away: the burst is the two left, judged again without reading them.
    const std::vector<FileName> left = {lines[0], lines[2], lines[3]};
    lookAround(survey, left, 0);
    ASSERT_TRUE(settle(survey));
    EXPECT_EQ(marked(survey, left), std::vector<int>{0});
    EXPECT_EQ(survey.sharpness(lines[3]), std::nullopt);
    for (const int line : {0, 2}) {
        EXPECT_EQ(platform_.calls(Operation::ReadFacts, lines[line]), 1) << line;
        EXPECT_EQ(platform_.calls(Operation::LoadPicture, lines[line]), 1) << line;
    }
}

TEST_F(BurstSurveyTest, WalkingOnDropsWhatWasAskedFarBehind) {
    std::vector<Shot> shots;
    shots.reserve(60);
    for (int i = 0; i < 60; ++i) shots.push_back({i * 10, Focus::Soft});  // no bursts at all
    const auto lines = write(shots);
    BurstSurvey survey(platform_);
    lookAround(survey, lines, 0);
    lookAround(survey, lines, 40);
    ASSERT_TRUE(settle(survey));
    // What had started for line 0 may have come; nothing of its reach beyond that.
    int readNearTheStart = 0;
    for (int line = 0; line <= BurstSurvey::kReach; ++line) {
        readNearTheStart += platform_.calls(Operation::ReadFacts, lines[line]);
    }
    EXPECT_LE(readNearTheStart, BurstSurvey::kWorkers);
    for (int line = 40 - BurstSurvey::kReach; line <= 40 + BurstSurvey::kReach; ++line) {
        EXPECT_EQ(platform_.calls(Operation::ReadFacts, lines[line]), 1) << line;
    }
    EXPECT_EQ(platform_.calls(Operation::LoadPicture, lines[40]), 0);  // alone: not decoded
    EXPECT_TRUE(marked(survey, lines).empty());
}

}  // namespace
}  // namespace zubrik
