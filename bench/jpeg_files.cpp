// SPDX-License-Identifier: MIT
#include "bench/jpeg_files.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace zubrik::bench {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return.
struct ErrorManager {
    // Must stay the first member: libjpeg only keeps a pointer to this part, and leave casts it
    // back to the whole ErrorManager.
    jpeg_error_mgr base;
    std::jmp_buf escape;
};

// Jumps back to the setjmp in compress or decompress, which then returns false. The default
// error_exit would print a message and end the program.
void leave(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

class OpenFile {
public:
    OpenFile(const QString& path, const char* mode)
        : file_(std::fopen(QFile::encodeName(path).constData(), mode)) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    // Covers the early returns; after close() the pointer is null and there is nothing left to do.
    ~OpenFile() {
        if (file_ != nullptr) std::fclose(file_);
    }
    FILE* get() const { return file_; }
    // Closes now, reporting whether everything written reached the file.
    bool close() {
        // fclose writes out what stdio still buffers, so a full disk may show only here. It needs
        // an open file, so callers test get() first.
        const bool ok = std::fclose(file_) == 0;
        file_ = nullptr;
        return ok;
    }

private:
    FILE* file_;
};

// Kept out of the functions that call setjmp, so no local of theirs is changed after it.
bool compress(jpeg_compress_struct& info, ErrorManager& errors, FILE* file,
              const PhotoPixels& pixels, int quality, bool progressive,
              std::vector<uint8_t>& line) {
    // Zero on the first pass, 1 when leave jumps here. It comes before jpeg_create_compress
    // because that call can already report an error.
    if (setjmp(errors.escape) != 0) return false;
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(pixels.width());
    info.image_height = static_cast<JDIMENSION>(pixels.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Reads in_color_space, so that is set first, and resets the other settings, so quality and
    // progression come after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // The one row pointer serves the whole picture, since each turn refills the same buffer before
    // handing it over.
    JSAMPROW rows[1] = {line.data()};
    for (int y = 0; y < pixels.height(); ++y) {
        pixels.row(y, line.data());
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

bool decompress(jpeg_decompress_struct& info, ErrorManager& errors, FILE* file,
                unsigned denominator, std::vector<uint8_t>& buffer, QSize& size) {
    if (setjmp(errors.escape) != 0) return false;
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // The scale goes between reading the header, which sets it to full size, and starting, which
    // fixes the output size. With a denominator of 8, 6000 x 4000 becomes 750 x 500.
    info.scale_num = 1;
    info.scale_denom = denominator;
    jpeg_start_decompress(&info);
    const size_t stride = static_cast<size_t>(info.output_width) * info.output_components;
    const int height = info.rec_outbuf_height;
    buffer.resize(stride * static_cast<size_t>(height));
    std::vector<JSAMPROW> rows(static_cast<size_t>(height));
    for (int i = 0; i < height; ++i) rows[static_cast<size_t>(i)] = &buffer[stride * i];
    // A call may return fewer rows than asked for, so libjpeg's own count ends the loop. Each call
    // overwrites the rows of the last.
    while (info.output_scanline < info.output_height) {
        jpeg_read_scanlines(&info, rows.data(), static_cast<JDIMENSION>(height));
    }
    size = QSize(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace

bool writeJpeg(const QString& path, const PhotoPixels& pixels, int quality, bool progressive) {
    OpenFile file(path, "wb");
    if (file.get() == nullptr) return false;
    jpeg_compress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    // Set after jpeg_std_error, which fills in every handler.
    errors.base.error_exit = leave;
    std::vector<uint8_t> line(static_cast<size_t>(pixels.width()) * 3);
    const bool ok = compress(info, errors, file.get(), pixels, quality, progressive, line);
    // Runs after success and failure alike, as compress leaves libjpeg's memory allocated in both
    // cases.
    jpeg_destroy_compress(&info);
    // close() stands first so that it runs even when compress failed.
    return file.close() && ok;
}

QSize decodeJpegScaled(const QString& path, unsigned denominator) {
    OpenFile file(path, "rb");
    if (file.get() == nullptr) return {};
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = leave;
    std::vector<uint8_t> buffer;
    QSize size;
    const bool ok = decompress(info, errors, file.get(), denominator, buffer, size);
    jpeg_destroy_decompress(&info);
    return ok ? size : QSize();
}

bool makeFolderOfLinks(const QString& picture, const QString& folder, int files) {
    if (!QDir().mkpath(folder)) return false;
    const QByteArray target = QFile::encodeName(picture);
    for (int i = 0; i < files; ++i) {
        const QString name = folder + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        // link fails when the name exists or lies on another file system; links already made stay.
        if (link(target.constData(), QFile::encodeName(name).constData()) != 0) return false;
    }
    return true;
}

}  // namespace zubrik::bench
