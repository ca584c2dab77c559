// Decoding a 4000 x 3000 photo as the photo viewer does (within its decode limits, into the pixels the screen
// draws), against the decoders' own libraries doing the same in the same run: TurboJPEG for the JPEG, libpng's
// reader for the PNG, each into a BGRA buffer of the whole image.
#include "bench/support/Compare.h"
#include "bench/support/PhotoFiles.h"
#include "bench/support/Timing.h"

#include "downloads/ImageDecompress.h"
#include "downloads/KYPhoto.h"
#include "platform/ui/Image.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>
#include <memory>

namespace {

constexpr int kWidth = 4000, kHeight = 3000;
constexpr int kRounds = 15;

// Times fromData and decompress together. The width check aborts the run if the decode limits
// yield an image of another width, so a reduced decode cannot pass for a full one.
double ours(const bench::Bytes& bytes) {
    return bench::secondsOf([&] {
        auto image = ui::Image::fromData(bytes, KYPhoto::decodeLimits());
        decompress(image.get());
        if (!image || image->pixelWidth() != kWidth) std::abort();
        benchmark::DoNotOptimize(image);
    });
}

// The header is read first because its size determines the buffer: 4000 x 3000 x 4 is 48,000,000
// bytes, with rows of 16,000. Creating and destroying the decoder count towards the time.
double turboJpeg(const bench::Bytes& bytes) {
    return bench::secondsOf([&] {
        tjhandle tj = tjInitDecompress();
        int w = 0, h = 0, subsampling = 0, colorspace = 0;
        tjDecompressHeader3(tj, bytes.data(), bytes.size(), &w, &h, &subsampling, &colorspace);
        // Plain new[] leaves the bytes unset, so no time goes into zeroing a buffer the decoder
        // overwrites.
        std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[std::size_t(w) * std::size_t(h) * 4]);
        if (tjDecompress2(tj, bytes.data(), bytes.size(), pixels.get(), w, w * 4, h, TJPF_BGRA, 0) != 0) std::abort();
        benchmark::DoNotOptimize(pixels.get());
        tjDestroy(tj);
    });
}

// A read position over bytes it does not own; the buffer must outlive the reader.
struct Reader {
    const bench::Bytes& bytes;
    std::size_t at = 0;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    // png_error does not return: it jumps to the setjmp in libpng(), so the copy below never runs
    // past the end of the data.
    if (reader->at + length > reader->bytes.size()) png_error(png, "short");
    std::memcpy(out, reader->bytes.data() + reader->at, length);
    reader->at += length;
}

double libpng(const bench::Bytes& bytes) {
    return bench::secondsOf([&] {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        Reader reader{bytes};
        std::unique_ptr<std::uint8_t[]> pixels;
        std::vector<png_bytep> rows;
        // No error handlers were given above, so libpng's errors land here. Aborting means that no
        // local changed since the setjmp is read after the jump.
        if (setjmp(png_jmpbuf(png))) std::abort();
        png_set_read_fn(png, &reader, readFromMemory);
        png_read_info(png, info);
        const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        // These settings must come before png_read_update_info, which applies them to the row
        // layout. For an RGB image they give 8-bit blue, green, red and an opaque filler byte, the
        // four bytes a pixel that the buffer below assumes.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_bgr(png);
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
        png_read_update_info(png, info);
        pixels.reset(new std::uint8_t[std::size_t(w) * h * 4]);
        // libpng wants a pointer for each row; these point into one block, so row 1 starts at byte
        // 16,000 for a width of 4000.
        for (png_uint_32 y = 0; y < h; ++y) rows.push_back(pixels.get() + std::size_t(y) * w * 4);
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.get());
    });
}

}  // namespace

int main() {
    // Pixels are generated and encoded once, before any timing, and both decoders of a format get
    // the same bytes.
    const bench::Bytes rgb = bench::photoPixels(kWidth, kHeight);
    const bench::Bytes jpeg = bench::encodeJpeg(rgb, kWidth, kHeight);
    const bench::Bytes png = bench::encodePng(rgb, kWidth, kHeight);
    std::printf("photo: a %dx%d JPEG of %zu bytes and PNG of %zu bytes\n", kWidth, kHeight, jpeg.size(), png.size());
    bench::compare("photo.decode_jpeg", 1.05, kRounds, {"KYPhoto's decode", [&] { return ours(jpeg); }},
                   {"TurboJPEG", [&] { return turboJpeg(jpeg); }});
    bench::compare("photo.decode_png", 0.5, kRounds, {"KYPhoto's decode", [&] { return ours(png); }},
                   {"libpng", [&] { return libpng(png); }});
    return bench::exitStatus();
}
