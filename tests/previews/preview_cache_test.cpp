// SPDX-License-Identifier: MIT
// The preview's pictures decoded ahead: once per file, again after a change, outdated requests
// dropped, and never more kept than the bounds allow.
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <vector>

#include "previews/preview_cache.h"
#include "tests/support/gate.h"
#include "tests/support/recording_platform.h"
#include "tests/support/seam.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"

namespace zubrik {
namespace {

const PreviewScale kBox{273, 361, 1};

class PreviewCacheTest : public ::testing::Test {
public:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    FileName picture(const QString& name, QSize size, QColor colour = QColor(40, 120, 200)) {
        FileName file = test::pathIn(root, name);
        writeBmp(file, size, colour);
        return file;
    }
    // A bitmap of one colour written at the path, replacing what is there.
    static void writeBmp(const FileName& file, QSize size, QColor colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(image.save(&buffer, "BMP")) << file.toStdString();
        test::writeFile(file, bytes);
    }
    int decodes(const FileName& path) const { return platform.calls(Operation::LoadPicture, path); }

    QTemporaryDir root;
    RecordingPlatform platform;
};

// Holds every decode on a worker thread until opened; the GUI thread's own decodes pass.
class DecodeGate {
public:
    explicit DecodeGate(RecordingPlatform& platform) {
        platform.beforeOperation = [this](Operation operation, const FileName&) {
            if (operation != Operation::LoadPicture ||
                QThread::currentThread() == QCoreApplication::instance()->thread())
                return;
            std::unique_lock lock(mutex_);
            ++held_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return open_; });
        };
    }
    void waitUntilHeld(int decodes) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return held_ >= decodes; });
    }
    void open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int held_ = 0;
    bool open_ = false;
};

TEST_F(PreviewCacheTest, EachFileIsDecodedOnceHoweverItIsAskedFor) {
    struct Case {
        const char* what;
        std::function<void(PreviewCache&, const FileName&)> before;  // ahead of the last take
    };
    const std::vector<Case> cases{
        {"taken twice",
         [](PreviewCache& cache, const FileName& file) { test::Seam::take(cache, file, kBox); }},
        {"decoded ahead, then taken",
         [](PreviewCache& cache, const FileName& file) {
             cache.decodeAhead({file}, kBox);
             test::Seam::waitUntilIdle(cache);
         }},
        {"taken while its decode ahead may still run",
         [](PreviewCache& cache, const FileName& file) { cache.decodeAhead({file}, kBox); }},
        {"asked ahead three times",
         [](PreviewCache& cache, const FileName& file) {
             for (int i = 0; i < 3; ++i) cache.decodeAhead({file}, kBox);
         }},
        {"asked ahead again once kept",
         [](PreviewCache& cache, const FileName& file) {
             cache.decodeAhead({file}, kBox);
             test::Seam::waitUntilIdle(cache);
             cache.decodeAhead({file}, kBox);
             test::Seam::waitUntilIdle(cache);
         }},
    };
    int number = 0;
    for (const Case& c : cases) {
        const FileName file = picture(QStringLiteral("p%1.bmp").arg(number++), QSize(400, 800));
        PreviewCache cache(platform);
        c.before(cache, file);
        const LoadedPicture shown = test::Seam::take(cache, file, kBox);
        EXPECT_EQ(shown.error, ErrorNumber::Success) << c.what;
        EXPECT_EQ(shown.naturalSize, QSize(400, 800)) << c.what;
        EXPECT_EQ(shown.image.size(), QSize(181, 361)) << c.what;  // decoded at the box's size
        test::Seam::waitUntilIdle(cache);
        EXPECT_EQ(decodes(file), 1) << c.what;
    }
}

TEST_F(PreviewCacheTest, AnotherScaleIsAnotherPicture) {
    const FileName file = picture(QStringLiteral("p.bmp"), QSize(800, 400));
    PreviewCache cache(platform);
    EXPECT_EQ(test::Seam::take(cache, file, kBox).image.size(), QSize(273, 137));
    const LoadedPicture sharp = test::Seam::take(cache, file, PreviewScale{273, 361, 2});
    EXPECT_EQ(sharp.image.size(), QSize(546, 273));
    EXPECT_EQ(sharp.image.devicePixelRatio(), 2.0);
    EXPECT_EQ(decodes(file), 2);
}

TEST_F(PreviewCacheTest, AFileChangedSinceItsDecodeIsDecodedAgain) {
    struct Case {
        const char* what;
        std::function<void(PreviewCacheTest&, const FileName&)> change;
        QSize nowShown;  // natural size after the change
        QRgb nowColour;
        bool ahead;  // the change found by a decode ahead rather than by the take
    };
    constexpr QRgb red = qRgb(200, 0, 0);
    const auto rewrite = [](PreviewCacheTest&, const FileName& file) {
        writeBmp(file, QSize(300, 300), red);
    };
    // Same size, same bytes' length: only the time tells.
    const auto repaint = [](PreviewCacheTest&, const FileName& file) {
        const struct stat before = test::statOf(file);
        writeBmp(file, QSize(400, 800), red);
        test::setModificationTime(file, {before.st_mtim.tv_sec + 10, before.st_mtim.tv_nsec});
    };
    // Another file renamed over it: another inode, time and size kept.
    const auto replace = [](PreviewCacheTest& test, const FileName& file) {
        const struct stat before = test::statOf(file);
        const FileName other = test.picture(QStringLiteral("other.bmp"), QSize(400, 800), red);
        test::setModificationTime(other, before.st_mtim);
        ASSERT_EQ(std::rename(other.data(), file.data()), 0);
    };
    const std::vector<Case> cases{
        {"rewritten at another size", rewrite, QSize(300, 300), red, false},
        {"repainted, its time changed", repaint, QSize(400, 800), red, false},
        {"replaced by another file", replace, QSize(400, 800), red, false},
        {"rewritten, then asked ahead", rewrite, QSize(300, 300), red, true},
        {"replaced, then asked ahead", replace, QSize(400, 800), red, true},
    };
    int number = 0;
    for (const Case& c : cases) {
        const FileName file = picture(QStringLiteral("c%1.bmp").arg(number++), QSize(400, 800));
        PreviewCache cache(platform);
        ASSERT_EQ(test::Seam::take(cache, file, kBox).naturalSize, QSize(400, 800)) << c.what;
        c.change(*this, file);
        if (c.ahead) {
            cache.decodeAhead({file}, kBox);
            test::Seam::waitUntilIdle(cache);
        }
        const LoadedPicture shown = test::Seam::take(cache, file, kBox);
        EXPECT_EQ(shown.naturalSize, c.nowShown) << c.what;
        EXPECT_EQ(shown.image.pixel(0, 0), c.nowColour) << c.what;
        test::Seam::waitUntilIdle(cache);
        EXPECT_EQ(decodes(file), 2) << c.what;
    }
}

TEST_F(PreviewCacheTest, AFileGoneSinceItsDecodeIsNotShown) {
    const FileName file = picture(QStringLiteral("gone.bmp"), QSize(40, 40));
    PreviewCache cache(platform);
    ASSERT_EQ(test::Seam::take(cache, file, kBox).error, ErrorNumber::Success);
    ASSERT_EQ(std::remove(file.data()), 0);
    EXPECT_NE(test::Seam::take(cache, file, kBox).error, ErrorNumber::Success);
}

// What a decode ahead found of a file missing then is no picture to hand over at once when the
// file is asked for: it may be back by then (a move undone, a copy come in), and handing over
// the old failure would call a sound picture faulty. The file as it is now decides.
TEST_F(PreviewCacheTest, AFileMissingWhenDecodedAheadIsLookedAtAgainWhenAskedFor) {
    struct Case {
        const char* what;
        bool backWhenAsked;
    };
    int number = 0;
    for (const Case& c : {Case{"back when asked for", true}, Case{"still missing", false}}) {
        SCOPED_TRACE(c.what);
        const FileName file = test::pathIn(root, QStringLiteral("late%1.bmp").arg(number++));
        PreviewCache cache(platform);
        std::mutex mutex;
        std::vector<Preview> delivered;
        cache.setDelivery([&](const FileName& path, const PreviewScale&, const Preview& preview) {
            EXPECT_EQ(path, file);
            const std::lock_guard lock(mutex);
            delivered.push_back(preview);
        });
        cache.decodeAhead({file}, kBox);
        test::Seam::waitUntilIdle(cache);
        ASSERT_EQ(decodes(file), 1);
        if (c.backWhenAsked) writeBmp(file, QSize(40, 30), QColor(200, 0, 0));

        cache.ask(file, kBox);
        {
            const std::lock_guard lock(mutex);
            EXPECT_TRUE(delivered.empty());
        }
        test::Seam::waitUntilIdle(cache);
        const std::lock_guard lock(mutex);
        ASSERT_EQ(delivered.size(), 1u);
        if (c.backWhenAsked) {
            EXPECT_EQ(delivered[0].error, ErrorNumber::Success);
            EXPECT_TRUE(delivered[0].file.exists);
            EXPECT_EQ(delivered[0].image.pixel(0, 0), qRgb(200, 0, 0));
        } else {
            EXPECT_NE(delivered[0].error, ErrorNumber::Success);
            EXPECT_FALSE(delivered[0].file.exists);
        }
        EXPECT_FALSE(cache.checking());
        EXPECT_EQ(decodes(file), 2);
    }
}

TEST_F(PreviewCacheTest, RequestsNoLongerWantedAreDroppedBeforeTheyStart) {
    std::vector<FileName> first;
    first.reserve(5);
    for (int i = 0; i < 5; ++i) {
        first.push_back(picture(QStringLiteral("first%1.bmp").arg(i), QSize(40, 30)));
    }
    const FileName latest = picture(QStringLiteral("latest.bmp"), QSize(40, 30));
    PreviewCache cache(platform);
    DecodeGate gate(platform);
    cache.decodeAhead(first, kBox);
    // The workers hold the first two; the other three wait for a worker.
    gate.waitUntilHeld(PreviewCache::kWorkers);
    cache.decodeAhead({latest}, kBox);
    gate.open();
    test::Seam::waitUntilIdle(cache);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(decodes(first[i]), i < PreviewCache::kWorkers ? 1 : 0) << i;
    }
    EXPECT_EQ(decodes(latest), 1);
    EXPECT_EQ(platform.calls(Operation::LoadPicture), PreviewCache::kWorkers + 1);
    platform.beforeOperation = nullptr;
}

// Every worker on a decode ahead, the picture asked for waits behind them with more asked
// ahead after it: the bounds are reached, and still it is decoded and handed over.
TEST_F(PreviewCacheTest, ThePictureAskedForIsHandedOverWhenTheBoundsAreReachedBeforeItsDecode) {
    std::vector<FileName> ahead;
    ahead.reserve(PreviewCache::kWorkers);
    for (int i = 0; i < PreviewCache::kWorkers; ++i) {
        ahead.push_back(picture(QStringLiteral("held%1.bmp").arg(i), QSize(40, 30)));
    }
    std::vector<FileName> later;
    later.reserve(PreviewCache::kMostPictures);
    for (int i = 0; i < PreviewCache::kMostPictures; ++i) {
        later.push_back(picture(QStringLiteral("later%1.bmp").arg(i), QSize(40, 30)));
    }
    const FileName asked = picture(QStringLiteral("asked.bmp"), QSize(50, 30));
    PreviewCache cache(platform);
    std::mutex mutex;
    std::vector<FileName> delivered;
    cache.setDelivery([&](const FileName& path, const PreviewScale&, const Preview&) {
        const std::lock_guard lock(mutex);
        delivered.push_back(path);
    });
    DecodeGate gate(platform);
    cache.decodeAhead(ahead, kBox);
    gate.waitUntilHeld(PreviewCache::kWorkers);
    cache.ask(asked, kBox);
    cache.decodeAhead(later, kBox);
    gate.open();
    test::Seam::waitUntilIdle(cache);
    platform.beforeOperation = nullptr;
    EXPECT_FALSE(cache.checking());
    const std::lock_guard lock(mutex);
    EXPECT_EQ(delivered, std::vector<FileName>{asked});
    EXPECT_EQ(decodes(asked), 1);
}

// What the cache keeps, waits for and hands over lives on its owner's thread: the delivery
// comes there, whether the picture was kept or decoded on a worker.
TEST_F(PreviewCacheTest, HandsThePictureOverOnItsOwnersThread) {
    const FileName kept = picture(QStringLiteral("kept.bmp"), QSize(40, 30));
    const FileName decoded = picture(QStringLiteral("decoded.bmp"), QSize(40, 30));
    PreviewCache cache(platform);
    std::vector<FileName> delivered;
    std::vector<bool> onOwner;
    cache.setDelivery([&](const FileName& path, const PreviewScale&, const Preview& shown) {
        delivered.push_back(path);
        onOwner.push_back(QThread::currentThread() == cache.thread());
        EXPECT_EQ(shown.error, ErrorNumber::Success);
    });
    cache.decodeAhead({kept}, kBox);
    test::Seam::waitUntilIdle(cache);
    cache.ask(kept, kBox);  // kept: handed over at once, looked at again on a worker
    test::Seam::waitUntilIdle(cache);
    cache.ask(decoded, kBox);
    test::Seam::waitUntilIdle(cache);
    EXPECT_EQ(delivered, (std::vector<FileName>{kept, decoded}));
    EXPECT_EQ(onOwner, (std::vector<bool>{true, true}));
    EXPECT_FALSE(cache.checking());
}

// Decodes ahead beyond the workers: the cache is busy while any waits for a worker, and says
// once that it is idle when the last came back.
TEST_F(PreviewCacheTest, SaysOnceThatItIsIdleWhenTheLastDecodeCameBack) {
    std::vector<FileName> ahead;
    ahead.reserve(PreviewCache::kWorkers + 2);
    for (int i = 0; i < PreviewCache::kWorkers + 2; ++i) {
        ahead.push_back(picture(QStringLiteral("idle%1.bmp").arg(i), QSize(40, 30)));
    }
    PreviewCache cache(platform);
    int said = 0;
    QObject::connect(&cache, &PreviewCache::becameIdle, [&] {
        ++said;
        EXPECT_TRUE(cache.idle());
    });
    EXPECT_TRUE(cache.idle());
    DecodeGate gate(platform);
    cache.decodeAhead(ahead, kBox);
    gate.waitUntilHeld(PreviewCache::kWorkers);
    EXPECT_FALSE(cache.idle());
    gate.open();
    test::Seam::waitUntilIdle(cache);
    platform.beforeOperation = nullptr;
    EXPECT_TRUE(cache.idle());
    EXPECT_EQ(said, 1);
    for (const FileName& file : ahead) EXPECT_EQ(decodes(file), 1) << file.toStdString();
}

TEST_F(PreviewCacheTest, KeepsNoMoreThanItsBounds) {
    struct Case {
        const char* what;
        QSize size;
        PreviewScale scale;
        int kept;  // pictures kept of the last asked for
    };
    const std::vector<Case> cases{
        // 273 x 361 at 4 bytes a pixel: the count is the bound.
        {"many small ones", QSize(546, 722), kBox, PreviewCache::kMostPictures},
        // 1092 x 1444 at 4 bytes, 6.3 MB each: one fits.
        {"large ones at ratio 4", QSize(546, 722), PreviewScale{273, 361, 4}, 1},
    };
    int number = 0;
    for (const Case& c : cases) {
        PreviewCache cache(platform);
        std::vector<FileName> files;
        files.reserve(12);
        for (int i = 0; i < 12; ++i) {
            files.push_back(picture(QStringLiteral("b%1-%2.bmp").arg(number).arg(i), c.size));
        }
        ++number;
        // Walking down the list, three asked for ahead at each step.
        for (int i = 0; i < 10; ++i) {
            test::Seam::take(cache, files[i], c.scale);
            cache.decodeAhead({files[i + 1], files[i + 2]}, c.scale);
            test::Seam::waitUntilIdle(cache);
            EXPECT_LE(test::Seam::pictureCount(cache), PreviewCache::kMostPictures) << c.what;
            EXPECT_LE(test::Seam::byteCount(cache), PreviewCache::kMostBytes) << c.what;
        }
        EXPECT_EQ(test::Seam::pictureCount(cache), c.kept) << c.what;
        // The likeliest next one is the one kept.
        const int before = platform.calls(Operation::LoadPicture);
        test::Seam::take(cache, files[10], c.scale);
        EXPECT_EQ(platform.calls(Operation::LoadPicture), before) << c.what;
    }
}

// The real decoder, with a hook run just after a decode has read its file.
class AfterDecode : public PictureDecoder {
public:
    explicit AfterDecode(PictureDecoder& real) : real_(real) {}
    std::function<void(const FileName&)> after;

    LoadedPicture loadPicture(const FileName& path, const DecodeSizeFor& sizeFor) override {
        LoadedPicture picture = real_.loadPicture(path, sizeFor);
        if (after) after(path);
        return picture;
    }
    LoadedPicture loadRegion(const FileName& path, QRect region, QSize size) override {
        return real_.loadRegion(path, region, size);
    }
    FileIdentity pictureIdentity(const FileName& path) override {
        return real_.pictureIdentity(path);
    }
    PictureFacts readFacts(const FileName& path) override { return real_.readFacts(path); }

private:
    PictureDecoder& real_;
};

// A file replaced once its decode has read it: the picture kept is of the file before, so it
// must not stand for the one there now.
TEST_F(PreviewCacheTest, AFileReplacedWhileItIsDecodedIsDecodedAgain) {
    struct Case {
        const char* what;
        bool ahead;
    };
    constexpr QRgb red = qRgb(200, 0, 0);
    int number = 0;
    for (const Case& c : {Case{"decoded when taken", false}, Case{"decoded ahead", true}}) {
        SCOPED_TRACE(c.what);
        const FileName file = picture(QStringLiteral("r%1.bmp").arg(number), QSize(40, 30));
        const FileName other =
            picture(QStringLiteral("other%1.bmp").arg(number), QSize(40, 30), red);
        ++number;
        AfterDecode decoder(platform);
        std::atomic<int> replaced = 0;
        decoder.after = [&](const FileName& path) {
            if (path == file && replaced++ == 0) {
                EXPECT_EQ(std::rename(other.data(), file.data()), 0);
            }
        };
        PreviewCache cache(decoder);
        if (c.ahead) {
            cache.decodeAhead({file}, kBox);
            test::Seam::waitUntilIdle(cache);
        } else {
            EXPECT_NE(test::Seam::take(cache, file, kBox).image.pixel(0, 0), red);
        }
        ASSERT_EQ(replaced, 1);
        const LoadedPicture shown = test::Seam::take(cache, file, kBox);
        EXPECT_EQ(shown.image.pixel(0, 0), red);
        EXPECT_EQ(decodes(file), 2);
    }
}

// Asked for while its decode ahead runs, the file gone after the decode read it: what that
// decode found is older than the ask, so the file is looked at again and its fault handed over.
TEST_F(PreviewCacheTest, AFileGoneWhileItsDecodeAheadRanIsNotLeftShownWhenAskedForMeanwhile) {
    const FileName file = picture(QStringLiteral("gone-ahead.bmp"), QSize(40, 30));
    AfterDecode decoder(platform);
    test::Gate gate;
    decoder.after = [&](const FileName& path) {
        if (path == file) gate.pass();
    };
    PreviewCache cache(decoder);
    std::vector<ErrorNumber> delivered;
    cache.setDelivery([&](const FileName&, const PreviewScale&, const Preview& shown) {
        delivered.push_back(shown.error);
    });
    cache.decodeAhead({file}, kBox);
    ASSERT_TRUE(test::waitUntil([&] { return gate.reached(); }));
    ASSERT_EQ(std::remove(file.data()), 0);
    cache.ask(file, kBox);
    gate.open();
    test::Seam::waitUntilIdle(cache);
    EXPECT_FALSE(cache.checking());
    ASSERT_FALSE(delivered.empty());
    EXPECT_NE(delivered.back(), ErrorNumber::Success);
}

// The bounds reached while a picture is decoded ahead: it is not dropped under its worker, so
// taking it later decodes nothing again.
TEST_F(PreviewCacheTest, APictureBeingDecodedIsKeptWhenTheBoundsAreReached) {
    const FileName ahead = picture(QStringLiteral("ahead.bmp"), QSize(40, 30));
    // 6.3 MB each at ratio 4: two are over the bound.
    const PreviewScale sharp{273, 361, 4};
    const FileName large1 = picture(QStringLiteral("large1.bmp"), QSize(546, 722));
    const FileName large2 = picture(QStringLiteral("large2.bmp"), QSize(546, 722));
    PreviewCache cache(platform);
    DecodeGate gate(platform);
    cache.decodeAhead({ahead}, kBox);
    gate.waitUntilHeld(1);  // its worker is on it
    test::Seam::take(cache, large1, sharp);
    test::Seam::take(cache, large2, sharp);
    EXPECT_LE(test::Seam::byteCount(cache), PreviewCache::kMostBytes);
    gate.open();
    test::Seam::waitUntilIdle(cache);
    platform.beforeOperation = nullptr;
    EXPECT_EQ(test::Seam::take(cache, ahead, kBox).error, ErrorNumber::Success);
    EXPECT_EQ(decodes(ahead), 1);
}

}  // namespace
}  // namespace zubrik
