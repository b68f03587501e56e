// SPDX-License-Identifier: MIT
// Facts read on several threads at once, as the window's decode workers do: each thread gets
// what one alone would, and Exiv2 shares nothing unguarded between them.
#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/pictures/picture_facts.h"
#include "tests/support/exif_bytes.h"
#include "tests/support/picture_facts_printer.h"
#include "tests/support/platform_test.h"
#include "tests/support/test_files.h"

namespace zubrik {
namespace {

// Builds eight small JPEGs in memory, writes them to files and reads their facts one after another
// as the yardstick. Eight threads then read the same files through one shared decoder, and the
// same bytes straight from memory. Results are compared only once the threads have been joined, so
// a mismatch points to interference between readers and not to a half-filled list.
QByteArray plainJpeg(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(30, 60, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPEG", 70));
    return bytes;
}

class PictureFactsThreadsTest : public test::PlatformTest {};

TEST_F(PictureFactsThreadsTest, ThreadsReadingAtOnceGetWhatOneAloneGets) {
    using namespace test;
    std::vector<QByteArray> contents;
    for (int i = 0; i < 6; ++i) {
        // The shots differ in model, time, exposure and ISO, and alternate in orientation and byte
        // order, so a value leaking from one thread into another shows up as a mismatch.
        CameraShot shot;
        shot.make = "Canon";
        shot.model = QByteArray("EOS ") + QByteArray::number(i);
        shot.dateTaken = "2026:11:03 14:22:0" + QByteArray::number(i);
        shot.exposureTime = {{1, std::uint32_t(60 * (i + 1))}};
        // Doubles from 100 to 3200 for i = 0 to 5, well within 16 bits.
        shot.iso = std::uint16_t(100 << i);
        shot.orientation = i % 2 == 0 ? 1 : 6;
        const TiffOrder order = i % 2 == 0 ? TiffOrder::Intel : TiffOrder::Motorola;
        contents.push_back(withExif(plainJpeg(40 + i, 30), tiffBlock(shot, order)));
    }
    contents.push_back(plainJpeg(20, 10));
    // A lying block among them: Exiv2's complaint path runs on the threads too.
    contents.push_back(withExif(plainJpeg(20, 10), contents.front().mid(12, 30)));

    std::vector<FileName> files;
    std::vector<PictureFacts> alone;
    for (size_t i = 0; i < contents.size(); ++i) {
        files.push_back(path(QStringLiteral("p%1.jpg").arg(i)));
        writeFile(files.back(), contents[i]);
        alone.push_back(platform.readFacts(files.back()));
    }
    // Equal but empty facts would satisfy the comparisons below, so one known value is checked
    // first.
    ASSERT_EQ(alone.front().model, QStringLiteral("EOS 0"));

    constexpr int kThreads = 8;
    constexpr int kRounds = 20;
    PictureDecoder& decoder = platform;
    // The outer lists get their full length before the threads start, and each thread appends to
    // its own inner list alone, so no lock is needed.
    std::vector<std::vector<PictureFacts>> seen(kThreads);
    std::vector<std::vector<PictureFacts>> seenInMemory(kThreads);
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        // The index t is captured by value because the loop changes it while earlier threads still
        // run.
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                // Each thread starts at another file, so that different blocks meet.
                const size_t i = size_t(t + round) % files.size();
                seen[t].push_back(decoder.readFacts(files[i]));
                seenInMemory[t].push_back(readPictureFacts(contents[i]));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    for (int t = 0; t < kThreads; ++t) {
        for (int round = 0; round < kRounds; ++round) {
            const size_t i = size_t(t + round) % files.size();
            SCOPED_TRACE(testing::Message() << "thread " << t << ", file " << i);
            EXPECT_EQ(seen[t][round], alone[i]);
            PictureFacts fromMemory = seenInMemory[t][round];
            // Bytes in memory have no file time, so it is filled in before the facts are compared
            // whole.
            fromMemory.modified = alone[i].modified;
            EXPECT_EQ(fromMemory, alone[i]);
        }
    }
}

}  // namespace
}  // namespace zubrik
