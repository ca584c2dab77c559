/*
 * Checks that PNG and JPEG bytes become the right pixels, that broken or oversized input gives no
 * image, and that derived and named images share what they should. The decoding tests build their
 * files in memory, pass them to Image::fromData, with or without limits, and compare the result
 * with premultiplied ARGB words. The tests of named images first put files in a ScopedResources
 * folder and then look them up through Image::named or by path. The preferred scale is set on
 * Image itself, not on one image, so a test that depends on it sets it before each lookup.
 */
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"

#include "tests/support/PeakMemory.h"
#include "tests/support/ScopedResources.h"
#include "tests/ui/TestImages.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <thread>

using namespace testimages;
using ui::Image;

namespace {

// Works bit by bit, low bit first, without a table. PNG ends each chunk with this sum over the
// chunk's type and data, leaving out its length, so callers pass bytes that begin with the four
// type letters.
std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is mixed in only when a 1 is shifted out.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
    }
    return ~c;
}

// Appends the high byte first, the order PNG uses for its numbers: 13 becomes 0, 0, 0, 13.
void put32(Bytes& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

// A well-formed signature and IHDR declaring a size, followed by a tiny IDAT: a decompression bomb's header.
Bytes pngDeclaring(std::uint32_t w, std::uint32_t h) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr = {'I', 'H', 'D', 'R'};
    put32(ihdr, w);
    put32(ihdr, h);
    // Bit depth 8 and colour type 6 (RGBA), then compression, filter and interlace methods, each
    // 0. With the two sizes before them these make the 13 data bytes of the header.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    // The length counts the data alone: ihdr holds 17 bytes, four of them the type. Likewise idat
    // holds 12 bytes and is declared as 8.
    put32(b, 13);
    b.insert(b.end(), ihdr.begin(), ihdr.end());
    // The sums must be right, or a decoder could reject the file for its checksum and the declared
    // size would never be put to the test.
    put32(b, crc32(ihdr.data(), ihdr.size()));
    Bytes idat = {'I', 'D', 'A', 'T', 0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
    put32(b, 8);
    b.insert(b.end(), idat.begin(), idat.end());
    put32(b, crc32(idat.data(), idat.size()));
    return b;
}

// The picture data is that of a 16 by 16 image, so a decoder that accepts the declared size runs
// out of data long before the last row.
Bytes jpegDeclaring(std::uint16_t w, std::uint16_t h) { return declaringSize(solidJpeg(16, 16, 10, 20, 30), w, h); }

// Takes its own copy, so the caller's bytes stay whole for the next case. The minimum keeps resize
// from padding short input with zeros when keep is past the end.
Bytes cut(Bytes b, std::size_t keep) {
    b.resize(std::min(keep, b.size()));
    return b;
}

// Channels must be 0 to 255, as nothing is masked, and colours must already be multiplied by
// alpha. The casts come before the shifts because 255 << 24 does not fit in an int.
std::uint32_t argb(int a, int r, int g, int b) {
    return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

}  // namespace

TEST(ImageDecoding, PngOfEveryColourTypeDecodesToPremultipliedPixels) {
    struct Case {
        const char* what;
        PngSpec spec;
        // Packed as the PNG's colour type and bit depth store it, so a row may hold several pixels
        // in a byte or several bytes for each sample.
        Bytes rows;
        std::vector<std::uint32_t> expected;  // the first row, left to right
    };
    // Index 0 is green and index 1 is red. The fourth number is not what makes an entry
    // transparent here; the spec's separate transparency list is.
    std::vector<spng_plte_entry> palette = {{0, 255, 0, 0}, {255, 0, 0, 0}};
    // Half-transparent blue, 0 0 255 128, becomes 128 0 0 128 once multiplied by alpha, and a gray
    // of alpha 0 becomes plain 0. Small samples fill a byte from its high end: 0b10100000 reads
    // white, black, white, black, and 0x10 reads index 1, then index 0. The transparency list {0}
    // covers only index 0, so index 1 stays opaque.
    const Case cases[] = {
        {"rgba8", {2, 1}, {255, 0, 0, 255, 0, 0, 255, 128}, {argb(255, 255, 0, 0), argb(128, 0, 0, 128)}},
        {"rgb8", {2, 1, SPNG_COLOR_TYPE_TRUECOLOR}, {1, 2, 3, 250, 251, 252},
         {argb(255, 1, 2, 3), argb(255, 250, 251, 252)}},
        {"gray8", {2, 1, SPNG_COLOR_TYPE_GRAYSCALE}, {0x80, 0}, {argb(255, 128, 128, 128), argb(255, 0, 0, 0)}},
        {"gray+alpha8", {1, 1, SPNG_COLOR_TYPE_GRAYSCALE_ALPHA}, {200, 0}, {0}},
        {"gray1", {4, 1, SPNG_COLOR_TYPE_GRAYSCALE, 1}, {0b10100000},
         {argb(255, 255, 255, 255), argb(255, 0, 0, 0), argb(255, 255, 255, 255), argb(255, 0, 0, 0)}},
        // 16-bit samples with equal bytes read the same in either byte order
        {"rgba16", {1, 1, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 16}, {0xcc, 0xcc, 0x33, 0x33, 0, 0, 0xff, 0xff},
         {argb(255, 0xcc, 0x33, 0)}},
        {"palette with transparency", {2, 1, SPNG_COLOR_TYPE_INDEXED, 8, 0, palette, {0}}, {0, 1},
         {0, argb(255, 255, 0, 0)}},
        {"palette 4-bit", {2, 1, SPNG_COLOR_TYPE_INDEXED, 4, 0, palette, {}}, {0x10},
         {argb(255, 255, 0, 0), argb(255, 0, 255, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes png = encodePng(c.spec, c.rows);
        ASSERT_FALSE(png.empty());
        auto image = Image::fromData(png);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), static_cast<int>(c.spec.width));
        EXPECT_EQ(image->pixelHeight(), static_cast<int>(c.spec.height));
        EXPECT_EQ(image->scale(), 1);
        for (std::size_t x = 0; x < c.expected.size(); ++x) EXPECT_EQ(image->pixel(int(x), 0), c.expected[x]) << x;
    }
}

TEST(ImageDecoding, InterlacedPngDecodesLikeAPlainOne) {
    Bytes rows;
    // Red follows x and green follows y, so a pixel put in the wrong place by an interlace pass
    // shows up. Nine pixels a side go one past the 8 by 8 pattern in which PNG interlaces, which
    // brings in partly filled blocks.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) rows.insert(rows.end(), {std::uint8_t(x * 20), std::uint8_t(y * 20), 7, 255});
    auto plain = Image::fromData(encodePng({9, 9}, rows));
    auto interlaced = Image::fromData(encodePng({9, 9, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 8, 1}, rows));
    ASSERT_TRUE(plain && interlaced);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) ASSERT_EQ(plain->pixel(x, y), interlaced->pixel(x, y)) << x << "," << y;
}

TEST(ImageDecoding, JpegDecodesOpaqueInItsColours) {
    // TurboJPEG writes CMYK as the Adobe convention stores it, where 255 is no ink: this is full magenta.
    Bytes cmyk;
    // Only the second ink, magenta, is at 0 and so at full strength; the expected colour is
    // therefore red 255, green 0, blue 255.
    for (int i = 0; i < 16 * 8; ++i) cmyk.insert(cmyk.end(), {255, 0, 255, 255});
    struct Case { const char* what; Bytes jpeg; int r, g, b; };
    const Case cases[] = {
        {"rgb", solidJpeg(16, 8, 200, 40, 90), 200, 40, 90},
        {"cmyk", encodeJpeg(16, 8, cmyk, true), 255, 0, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = Image::fromData(c.jpeg);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), (ui::Size{16, 8}));
        std::uint32_t p = image->pixel(5, 5);
        EXPECT_EQ(alpha(p), 255);
        // JPEG is lossy, so colours may be off by a few steps, while alpha must be exactly 255.
        EXPECT_NEAR(red(p), c.r, 4);
        EXPECT_NEAR(green(p), c.g, 4);
        EXPECT_NEAR(blue(p), c.b, 4);
    }
}

// A photo's pixels live in memory of their own past a few megabytes: every corner holds its colour, and
// drawing into the image and letting it go are as with any other.
TEST(ImageDecoding, PhotoSizedImagesHoldTheirPixelsToTheLastRow) {
    struct Case { const char* what; Bytes bytes; std::uint32_t pixel; };
    // The expected word is premultiplied: at alpha 128, 200 gives 200 * 128 / 255 = 100 (0x64), 40
    // gives 20 (0x14) and 90 gives 45 (0x2d). A word of 0 marks the JPEG, whose colours are
    // compared with a tolerance instead.
    const Case cases[] = {
        {"png", largeSolidPng(2100, 1500, 200, 40, 90), 0xffc8285au},
        {"png with alpha", largeSolidPng(2100, 1500, 200, 40, 90, 128), 0x8064142du},
        {"jpeg", solidJpeg(2100, 1500, 200, 40, 90), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = Image::fromData(c.bytes);
        ASSERT_TRUE(image);
        // With 2100 by 1500 pixels the last valid place is 2099, 1499. A wrong row length or a
        // short last row would show in the far corners first.
        for (auto [x, y] : {std::pair{0, 0}, std::pair{2099, 0}, std::pair{0, 1499}, std::pair{2099, 1499}}) {
            const std::uint32_t p = image->pixel(x, y);
            if (c.pixel) {
                EXPECT_EQ(p, c.pixel) << x << "," << y;
            } else {
                EXPECT_EQ(alpha(p), 255);
                EXPECT_NEAR(red(p), 200, 4);
                EXPECT_NEAR(blue(p), 90, 4);
            }
        }
        cairo_t* cr = cairo_create(image->cairoSurface());
        cairo_set_source_rgb(cr, 0, 0, 1);
        // The square covers columns 2098 and 2099 of rows 1498 and 1499, so it ends exactly at the
        // image's last pixel. Its colour is opaque and replaces what was there, even in the
        // half-transparent PNG.
        cairo_rectangle(cr, 2098, 1498, 2, 2);
        cairo_fill(cr);
        cairo_destroy(cr);
        // Cairo may hold drawing back until a flush, so the surface is flushed before its pixel
        // memory is read directly.
        cairo_surface_flush(image->cairoSurface());
        EXPECT_EQ(image->pixel(2099, 1499), 0xff0000ffu);
    }
}

TEST(ImageDecoding, BrokenOrForeignDataGivesNoImage) {
    Bytes png = solidPng(64, 64, 1, 2, 3);
    Bytes rows;
    // The values wrap at 256 and make a varied picture, which gives the JPEG more coded data to be
    // cut than a flat colour would.
    for (int i = 0; i < 64 * 64; ++i) rows.insert(rows.end(), {std::uint8_t(i), std::uint8_t(i * 7), 3});
    Bytes jpeg = encodeJpeg(64, 64, rows);
    Bytes flippedCrc = png;
    flippedCrc[40] ^= 0xff;  // inside IDAT
    // The size cases fail for different reasons. 20000 by 20000 fits cairo's limit of 32767 a side
    // but needs 1.6 billion bytes at four a pixel; 40000 by 1 needs only 160000 bytes but is too
    // wide for a cairo image surface.
    const std::pair<const char*, Bytes> cases[] = {
        {"empty", {}},
        {"garbage", Bytes(100, 0x5a)},
        {"gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}},
        {"png signature only", cut(png, 8)},
        {"png cut in its header", cut(png, 20)},
        {"png cut in its data", cut(png, png.size() / 2)},
        {"png with a damaged data chunk", flippedCrc},
        {"jpeg start only", cut(jpeg, 3)},
        {"jpeg cut in its header", cut(jpeg, 100)},
        {"jpeg cut in its data", cut(jpeg, jpeg.size() * 2 / 3)},
        {"png too large to allocate", pngDeclaring(20000, 20000)},
        {"png wider than a surface", pngDeclaring(40000, 1)},
        {"png of zero width", pngDeclaring(0, 10)},
        {"jpeg too large to allocate", jpegDeclaring(60000, 60000)},
    };
    for (const auto& [what, bytes] : cases) {
        EXPECT_EQ(Image::fromData(bytes), nullptr) << what;
        // A box takes the decoder through its reducing path, which must fail on the same input
        // just as the whole decode does.
        EXPECT_EQ(Image::fromData(bytes, {256, 256}), nullptr) << what << ", reduced";
    }
}

// An image decodes at the smallest size that covers the box it is drawn in: a JPEG at the smallest of
// TurboJPEG's scales (1/8 steps) that does, averaged down further when that is still twice the box; a PNG averaged
// down to the box itself. Reduced, it keeps its size in points.
TEST(ImageDecoding, DecodesAtTheSmallestSizeThatCoversTheBox) {
    const Bytes jpeg = solidJpeg(400, 300, 0, 128, 255);
    const Bytes png = solidPng(400, 300, 0, 128, 255);
    const Bytes interlaced = largeSolidPng(400, 300, 0, 128, 255, 255, true);
    struct Case {
        const char* what;
        // A reference, so the three files are not copied for each case; they are declared before
        // the cases and outlive them.
        const Bytes& bytes;
        // In pixels; 0 leaves that side free, and 0 for both asks for the whole image.
        int boxWidth, boxHeight;
        int width, height;
    };
    // For a JPEG of 400 by 300 and a width of 101, 2/8 gives 100, too narrow, so 3/8 is used: 150
    // by 112.5, rounded up to 113. A width of 10 starts from 1/8, which is 50 wide and over twice
    // the box, so it is averaged down to 10 by 7.5, rounded up to 8. The PNG in a box of 1 by 1
    // needs one row, and 400 / 300 then rounds up to two columns.
    const Case cases[] = {
        {"jpeg, no box", jpeg, 0, 0, 400, 300},
        {"jpeg, a larger box", jpeg, 1000, 1000, 400, 300},
        {"jpeg, its own width", jpeg, 400, 0, 400, 300},
        {"jpeg, a pixel narrower", jpeg, 399, 0, 400, 300},
        {"jpeg, a quarter", jpeg, 100, 0, 100, 75},
        {"jpeg, just over a quarter", jpeg, 101, 0, 150, 113},
        {"jpeg, a quarter of its height", jpeg, 0, 75, 100, 75},
        {"jpeg, the side that needs more wins", jpeg, 100, 150, 200, 150},
        {"jpeg, far below an eighth", jpeg, 10, 0, 10, 8},
        {"png, no box", png, 0, 0, 400, 300},
        {"png, a pixel narrower", png, 399, 0, 399, 300},
        {"png, a quarter", png, 100, 0, 100, 75},
        {"png, just over a quarter", png, 101, 0, 101, 76},
        {"png, one pixel", png, 1, 1, 2, 1},
        {"interlaced png, a quarter", interlaced, 100, 0, 100, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ui::ImageLimits limits{c.boxWidth, c.boxHeight};
        auto image = Image::fromData(c.bytes, limits);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), c.width);
        EXPECT_EQ(image->pixelHeight(), c.height);
        // The cost foretold from the bytes must match the size really decoded, at four bytes a
        // pixel: 150 by 113 comes to 67800.
        EXPECT_EQ(Image::decodedBytes(c.bytes, limits), std::size_t(c.width) * c.height * 4);
        EXPECT_FLOAT_EQ(image->size().width, 400);
        // Rows are whole, so the height can be off by up to one reduced row; with 8 rows for 300
        // points that is 37.5 points.
        EXPECT_NEAR(image->size().height, 300, 300.0f / c.height);  // within a pixel
        std::uint32_t p = image->pixel(c.width / 2, c.height / 2);
        EXPECT_EQ(alpha(p), 255);
        EXPECT_NEAR(green(p), 128, 4);
        EXPECT_NEAR(blue(p), 255, 4);
    }
}

// Each pixel of a reduced image is the mean of those it covers, premultiplied: transparent ones lend no colour.
TEST(ImageDecoding, AReducedImageIsTheMeanOfWhatItCovers) {
    Bytes rows;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // A checkerboard of opaque red and fully transparent blue, so each 2 by 2 block holds
            // two of either. The mean is 255 * 2 / 4 = 127.5, rounded to 128, for both alpha and
            // red. Blue must be 0; averaging before multiplying by alpha would let it leak in.
            const bool red = (x + y) % 2 == 0;
            const std::uint8_t on = red ? 255 : 0;
            rows.insert(rows.end(), {on, 0, std::uint8_t(255 - on), on});
        }
    auto image = Image::fromData(encodePng({8, 8}, rows), {4, 4});
    ASSERT_TRUE(image);
    ASSERT_EQ(image->pixelWidth(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(image->pixel(x, y), argb(128, 128, 0, 0)) << x << "," << y;
}

// What an image may cost is read from its header before any pixel memory is taken: a small file that declares a
// huge image is refused, or decoded only at the size it is drawn, and the process's peak shows it.
TEST(ImageDecoding, TheHeaderDecidesWhatADecodeMayCost) {
    constexpr std::size_t MB = 1 << 20;
    // A box of 300 by 262 pixels and a ceiling of 64 MB for the decode.
    const ui::ImageLimits thumbnail{300, 262, 64 * MB};
    // Default limits: no box, yet still a ceiling on cost, since the 16000 by 12000 JPEG below is
    // refused under them.
    const ui::ImageLimits whole;
    Bytes photoPixels(2000 * 1500 * 3, 90);
    // Only red changes from pixel to pixel, wrapping at 256; green and blue stay 90.
    for (std::size_t i = 0; i < photoPixels.size(); i += 3) photoPixels[i] = std::uint8_t(i / 3);
    const Bytes progressivePhoto = encodeJpeg(2000, 1500, photoPixels, false, 80, TJFLAG_PROGRESSIVE);
    photoPixels = {};
    Bytes text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};  // a keyword, then zlib's method
    const Bytes packed = deflatedRun('a', 200);
    text.insert(text.end(), packed.begin(), packed.end());
    const Bytes textBomb = withChunk(solidPng(4, 4, 1, 2, 3), "zTXt", text);
    // Refused by the header before any pixel memory; broken once its data runs out; decoded this wide.
    enum class Outcome { Refused, Broken, Decoded };
    struct Case {
        const char* what;
        Bytes bytes;
        ui::ImageLimits limits;
        Outcome outcome;
        int width;
        std::size_t peakLimit;
    };
    // The photo of 2000 by 1500 comes out 500 wide because 1/8 gives 250, less than the box's 300,
    // and 2/8 gives 500 by 375, which covers it. The interlaced PNG of 4096 a side takes 4096 *
    // 4096 * 4 bytes = 64 MB, the whole ceiling by itself, while one of 2048 a side takes 16 MB
    // and passes. The baseline JPEG at 1/8 is 2048 a side, also 16 MB, within its peak of 24.
    const Case cases[] = {
        // Before: 256 MB for a thumbnail, as PNG was never reduced.
        {"an 8192 x 8192 png as a thumbnail", largeSolidPng(8192, 8192, 255, 255, 255), thumbnail, Outcome::Decoded,
         300, 8 * MB},
        // Reduced only once whole: 64 MB, more than a thumbnail may take with the rest.
        {"an interlaced 4096 x 4096 png as a thumbnail", largeSolidPng(4096, 4096, 255, 255, 255, 255, true),
         thumbnail, Outcome::Refused, 0, 2 * MB},
        {"an interlaced 2048 x 2048 png as a thumbnail", largeSolidPng(2048, 2048, 255, 255, 255, 255, true),
         thumbnail, Outcome::Decoded, 300, 24 * MB},
        // Metadata is never held past a few megabytes, however far it would inflate.
        {"a png whose text inflates to 200 MB", textBomb, whole, Outcome::Broken, 0, 16 * MB},
        // Before: about 1.5 GB of coefficients for each decode of a kilobyte.
        {"a progressive jpeg declaring 16384 x 16384", declaringSize(solidJpeg(16, 16, 1, 2, 3, true), 16384, 16384),
         whole, Outcome::Refused, 0, 2 * MB},
        {"the same as a thumbnail", declaringSize(solidJpeg(16, 16, 1, 2, 3, true), 16384, 16384), thumbnail,
         Outcome::Refused, 0, 2 * MB},
        // One interleaved scan decodes a band at a time: it costs the image at 1/8, until its data runs out.
        {"a baseline jpeg declaring 16384 x 16384 as a thumbnail", jpegDeclaring(16384, 16384), thumbnail,
         Outcome::Broken, 0, 24 * MB},
        {"a progressive photo of 2000 x 1500 as a thumbnail", progressivePhoto, thumbnail, Outcome::Decoded, 500,
         32 * MB},
        // The photo viewer's path: a full photo decodes whole.
        {"a 4000 x 3000 png whole", largeSolidPng(4000, 3000, 0, 0, 0, 0), whole, Outcome::Decoded, 4000, 56 * MB},
        {"a 16000 x 12000 jpeg whole", jpegDeclaring(16000, 12000), whole, Outcome::Refused, 0, 2 * MB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case and only after the inputs are built, so that growth reflects the
        // decode and not the making of the files.
        PeakMemory peak;
        auto image = Image::fromData(c.bytes, c.limits);
        // Width 0 stands for no image, which is what both a refused and a broken file give.
        EXPECT_EQ(image ? image->pixelWidth() : 0, c.width);
        // This tells the two failures apart: a refused file has a cost of 0, while a broken one
        // passes the header check and fails only later, on its data.
        EXPECT_EQ(Image::decodedBytes(c.bytes, c.limits) > 0, c.outcome != Outcome::Refused);
        image.reset();
        EXPECT_LE(peak.growth(), PeakMemory::allowing(c.peakLimit)) << "peak " << peak.growth() / MB << " MB";
    }
}

TEST(ImageDerived, ScaleAndCapsShareThePixels) {
    auto image = Image::fromData(solidPng(10, 6, 9, 9, 9));
    ASSERT_TRUE(image);
    auto twice = image->withScale(2);
    EXPECT_EQ(twice->size(), (ui::Size{5, 3}));
    // The same surface, not an equal copy: a new scale costs no pixel memory, and drawing into one
    // image shows in the other.
    EXPECT_EQ(twice->cairoSurface(), image->cairoSurface());
    EXPECT_EQ(image->size(), (ui::Size{10, 6}));

    // The order is top, left, bottom, right. A negative inset counts as 0, and the source image
    // stays without caps.
    auto caps = image->resizable({1, 2, 3, -4});
    EXPECT_TRUE(caps->isResizable());
    EXPECT_EQ(caps->capInsets(), (ui::EdgeInsets{1, 2, 3, 0}));
    EXPECT_FALSE(image->isResizable());

    // The older form: the middle is one point, the far caps take the rest.
    EXPECT_EQ(image->stretchable(4, 2)->capInsets(), (ui::EdgeInsets{2, 4, 3, 5}));
    // In an image 10 wide and 6 high, a left cap of 4 leaves 10 - 4 - 1 = 5 for the right, and a
    // top cap of 2 leaves 3 for the bottom. A cap of 0 means no caps in that direction, so the
    // right one is 0 here and not 9.
    EXPECT_EQ(image->stretchable(0, 2)->capInsets(), (ui::EdgeInsets{2, 0, 3, 0}));
}

class NamedImages : public ::testing::Test {
protected:
    // Googletest builds a new fixture for each test, so the files one test adds are not left in
    // place for the next.
    ScopedResources resources;
};

TEST_F(NamedImages, PreferTheDoubleSizeFileAtScaleTwo) {
    resources.add("b.png", solidPng(2, 2, 255, 0, 0));
    resources.add("b@2x.png", solidPng(4, 4, 0, 0, 255));
    resources.add("only@2x.png", solidPng(6, 6, 0, 255, 0));

    struct Case { float deviceScale; const char* name; int pixelsWide; float scale; int redChannel; };
    // The red channel tells which file was read: 255 is b.png, 0 one of the @2x files. A name
    // without an extension finds the PNG, a name that spells out @2x gets that file even at scale
    // 1, and a lone @2x file serves both scales while keeping its own scale of 2.
    const Case cases[] = {
        {1, "b.png", 2, 1, 255},    {2, "b.png", 4, 2, 0},     {1, "b", 2, 1, 255},
        {2, "b", 4, 2, 0},          {1, "b@2x.png", 4, 2, 0},  {1, "only.png", 6, 2, 0},
        {2, "only.png", 6, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.deviceScale));
        Image::setPreferredScale(c.deviceScale);
        auto image = Image::named(c.name);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), c.pixelsWide);
        EXPECT_EQ(image->scale(), c.scale);
        EXPECT_EQ(red(image->pixel(0, 0)), c.redChannel);
    }
    Image::setPreferredScale(2);
    // The 4-pixel file at scale 2 measures 2 points, the same as b.png would, so layout does not
    // depend on which file was chosen.
    EXPECT_EQ(Image::named("b.png")->size(), (ui::Size{2, 2}));
}

TEST_F(NamedImages, AreDecodedOnceAndSharedAcrossThreads) {
    resources.add("tile.png", solidPng(3, 3, 1, 2, 3));
    resources.add("broken.png", Bytes{1, 2, 3});
    std::array<std::shared_ptr<const Image>, 8> seen;
    std::vector<std::thread> threads;
    // Each thread writes only its own slot of a fixed array, so the slots need no lock; they are
    // read only after the joins.
    for (std::size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = Image::named("tile.png"); });
    for (auto& t : threads) t.join();
    // Needed before the comparison: eight null pointers would also be equal to one another.
    ASSERT_TRUE(seen[0]);
    for (const auto& image : seen) EXPECT_EQ(image, seen[0]);
    EXPECT_EQ(Image::named("tile.png"), seen[0]);

    EXPECT_EQ(Image::named("missing.png"), nullptr);
    // A file that exists but does not decode gives null, the same answer as a missing file or an
    // empty name.
    EXPECT_EQ(Image::named("broken.png"), nullptr);
    EXPECT_EQ(Image::named(""), nullptr);
    // A miss is not remembered: the file may arrive later.
    resources.add("missing.png", solidPng(1, 1, 0, 0, 0));
    // The same name gave null above, so this fails if the lookup keeps misses as it keeps images.
    EXPECT_TRUE(Image::named("missing.png"));
}

TEST_F(NamedImages, FilesReadTheirScaleFromTheirName) {
    resources.add("photo@2x.png", solidPng(8, 4, 5, 5, 5));
    resources.add("photo.jpg", solidJpeg(8, 4, 5, 5, 5));
    auto twice = Image::fromFile(resources.folder() / "photo@2x.png");
    ASSERT_TRUE(twice);
    // 8 by 4 pixels at the scale of 2 read from the name make 4 by 2 points; photo.jpg has no such
    // mark and gets scale 1.
    EXPECT_EQ(twice->size(), (ui::Size{4, 2}));
    auto jpeg = Image::fromFile(resources.folder() / "photo.jpg");
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->scale(), 1);
    // A path to a folder must give null just as a missing file does, not an error.
    EXPECT_EQ(Image::fromFile(resources.folder()), nullptr);
    EXPECT_EQ(Image::fromFile(resources.folder() / "none.png"), nullptr);
}

TEST(ImageColor, PatternFromANamedImageOrClear) {
    ScopedResources resources;
    resources.add("BackgroundPattern.png", solidPng(4, 4, 10, 20, 30));
    ui::Color pattern = ui::Color::patternImageNamed("BackgroundPattern.png");
    EXPECT_TRUE(pattern.isPattern());
    // Compares pointers: the colour holds the shared image that Image::named returns, not a second
    // decode of the file.
    EXPECT_EQ(pattern.pattern, Image::named("BackgroundPattern.png"));
    // A missing image gives a clear colour, so callers can fill with the result without checking
    // for a pattern that has no image.
    EXPECT_TRUE(ui::Color::patternImageNamed("nothing.png").isClear());
}
