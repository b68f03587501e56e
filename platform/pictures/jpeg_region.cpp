// SPDX-License-Identifier: MIT
#include "platform/pictures/jpeg_region.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <limits>
#include <memory>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace zubrik {

namespace {

constexpr std::size_t kReadBytes = std::size_t{64} * 1024;
// Rows and columns decoded around the part asked for, then dropped: the smoothing of the
// colour planes at the edge of what is decoded sees no neighbours there, so the edge pixels
// differ from those of a whole decode.
constexpr int kMargin = 4;

struct DeviceSource {
    jpeg_source_mgr manager{};
    QIODevice* device = nullptr;
    bool ranOut = false;  // libjpeg asked for more than the file holds
    JOCTET buffer[kReadBytes];
};

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr info) {
    auto* source = reinterpret_cast<DeviceSource*>(info->src);
    const qint64 got = source->device->read(reinterpret_cast<char*>(source->buffer), kReadBytes);
    if (got <= 0) {
        // A file cut short ends as if its end marker came next: libjpeg fills the rest grey.
        source->ranOut = true;
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        source->manager.bytes_in_buffer = 2;
    } else {
        source->manager.bytes_in_buffer = std::size_t(got);
    }
    source->manager.next_input_byte = source->buffer;
    return TRUE;
}

void skipInput(j_decompress_ptr info, long count) {
    auto* source = reinterpret_cast<DeviceSource*>(info->src);
    if (count <= 0) return;
    const auto wanted = static_cast<std::size_t>(count);
    if (wanted <= source->manager.bytes_in_buffer) {
        source->manager.next_input_byte += wanted;
        source->manager.bytes_in_buffer -= wanted;
        return;
    }
    const qint64 beyond = qint64(wanted - source->manager.bytes_in_buffer);
    source->manager.bytes_in_buffer = 0;
    QIODevice& device = *source->device;
    device.seek(std::min(device.size(), device.pos() + beyond));
}

struct ErrorJump {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    // Coded data was needed after the file had ended, and libjpeg took zeros for it. The same
    // warning for a marker met inside a scan, with data still to come, is not counted: it is
    // damage the decoder recovers from at the next restart marker, not a file cut short.
    bool madeUpData = false;
};

[[noreturn]] void errorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}
void keepQuiet(j_common_ptr) {}

// Warnings have level -1, traces 0 and up. Extraneous bytes between segments are not counted:
// many cameras' files have them and show whole.
void noteWarning(j_common_ptr info, int level) {
    if (level >= 0 || !info->is_decompressor || info->err->msg_code != JWRN_HIT_MARKER) return;
    const auto* source =
        reinterpret_cast<const DeviceSource*>(reinterpret_cast<j_decompress_ptr>(info)->src);
    if (source != nullptr && source->ranOut) {
        reinterpret_cast<ErrorJump*>(info->err)->madeUpData = true;
    }
}

// A progressive picture is whole once every coefficient of every component has come to its
// last bit; scans missing at the end leave some short, and the picture less sharp.
bool progressionUnfinished(const jpeg_decompress_struct& info) {
    if (!info.progressive_mode || info.coef_bits == nullptr) return false;
    for (int component = 0; component < info.num_components; ++component) {
        for (int k = 0; k < DCTSIZE2; ++k) {
            if (info.coef_bits[component][k] != 0) return true;
        }
    }
    return false;
}

// Everything the decode changes lives here, in the caller's frame, so that nothing with a
// destructor is passed over when libjpeg jumps out of an error.
struct Decode {
    jpeg_decompress_struct info{};
    ErrorJump error;
    DeviceSource source;
    QRect stored;
    int shrink = 1;
    qint64 mostBytes = 0;
    JpegRegion result;
    bool created = false;
};

bool readsAsBgrx(J_COLOR_SPACE space) {
    return space == JCS_YCbCr || space == JCS_RGB || space == JCS_GRAYSCALE;
}

// Ceiling of a / b for positive b.
int divideUp(qint64 a, int b) { return static_cast<int>((a + b - 1) / b); }

// Runs libjpeg; on any error it returns Faulty from the jump, with the work left in `d` for
// the caller to destroy.
void run(Decode& d) {
    if (setjmp(d.error.jump) != 0) {
        // libjpeg has no backing store: arrays past its memory bound are refused so.
        d.result.verdict = d.error.manager.msg_code == JERR_NO_BACKING_STORE
                               ? JpegRegionVerdict::TooLarge
                               : JpegRegionVerdict::Faulty;
        d.result.image = QImage();
        return;
    }
    jpeg_create_decompress(&d.info);
    d.created = true;
    // Checked where libjpeg lays out its whole-picture arrays, before they are allocated.
    d.info.mem->max_memory_to_use = static_cast<long>(d.mostBytes);
    d.info.src = &d.source.manager;
    jpeg_read_header(&d.info, TRUE);
    d.result.storedSize = QSize(int(d.info.image_width), int(d.info.image_height));
    if (!readsAsBgrx(d.info.jpeg_color_space)) {
        d.result.verdict = JpegRegionVerdict::NotHandled;
        return;
    }
    const QRect part = d.stored.intersected(QRect(QPoint(0, 0), d.result.storedSize));
    if (part.isEmpty()) return;  // Faulty, set by the caller
    d.info.out_color_space = JCS_EXT_BGRX;
    d.info.scale_num = 1;
    d.info.scale_denom = static_cast<unsigned>(d.shrink);
    d.info.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&d.info);

    // The part at the decoded scale, and the wider strip libjpeg is asked for.
    const int outWidth = int(d.info.output_width);
    const int outHeight = int(d.info.output_height);
    const int left = std::min(part.x() / d.shrink, outWidth - 1);
    const int top = std::min(part.y() / d.shrink, outHeight - 1);
    const int right =
        std::clamp(divideUp(qint64(part.x()) + part.width(), d.shrink), left + 1, outWidth);
    const int bottom =
        std::clamp(divideUp(qint64(part.y()) + part.height(), d.shrink), top + 1, outHeight);
    JDIMENSION stripLeft = JDIMENSION(std::max(0, left - kMargin));
    JDIMENSION stripWidth = JDIMENSION(std::min(outWidth, right + kMargin)) - stripLeft;
    jpeg_crop_scanline(&d.info, &stripLeft, &stripWidth);
    const int firstRow = std::max(0, top - kMargin);
    if (firstRow > 0) jpeg_skip_scanlines(&d.info, JDIMENSION(firstRow));

    d.result.image = QImage(right - left, bottom - top, QImage::Format_RGB32);
    if (d.result.image.isNull()) return;
    JSAMPARRAY row = (*d.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d.info),
                                                 JPOOL_IMAGE, d.info.output_width * 4, 1);
    const int skipColumns = left - int(stripLeft);
    for (int y = firstRow; y < bottom; ++y) {
        if (jpeg_read_scanlines(&d.info, row, 1) != 1) return;
        if (y < top) continue;
        std::copy_n(row[0] + std::size_t(skipColumns) * 4, std::size_t(right - left) * 4,
                    d.result.image.scanLine(y - top));
    }
    // The arithmetic decoder takes zeros past the end without a warning: a file of that coding
    // that ran out is taken as cut short, though it may lack only its end marker.
    d.result.cutShort = d.source.ranOut &&
                        (d.error.madeUpData || progressionUnfinished(d.info) || d.info.arith_code);
    d.result.verdict = JpegRegionVerdict::Decoded;
}

}  // namespace

JpegRegion decodeJpegRegion(QIODevice& device, QRect stored, int shrink, qint64 mostBytes) {
    if (!device.seek(0)) return {JpegRegionVerdict::Faulty, {}, {}};
    auto d = std::make_unique<Decode>();
    d->info.err = jpeg_std_error(&d->error.manager);
    d->error.manager.error_exit = errorExit;
    d->error.manager.output_message = keepQuiet;
    d->error.manager.emit_message = noteWarning;
    d->source.device = &device;
    d->source.manager.init_source = initSource;
    d->source.manager.fill_input_buffer = fillInput;
    d->source.manager.skip_input_data = skipInput;
    d->source.manager.resync_to_restart = jpeg_resync_to_restart;
    d->source.manager.term_source = termSource;
    d->stored = stored;
    d->shrink = std::clamp(shrink, 1, 8);
    d->mostBytes = std::clamp<qint64>(mostBytes, 1, std::numeric_limits<long>::max());
    d->result.verdict = JpegRegionVerdict::Faulty;
    run(*d);
    if (d->created) jpeg_destroy_decompress(&d->info);
    if (d->result.verdict != JpegRegionVerdict::Decoded) d->result.image = QImage();
    return std::move(d->result);
}

}  // namespace zubrik
