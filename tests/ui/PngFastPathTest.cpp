#include "platform/ui/Image.h"
#include "platform/ui/detail/PngFastPath.h"

#include "tests/support/PeakMemory.h"
#include "tests/ui/TestImages.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace testimages;

// The common PNGs (8 bits a sample, not interlaced) decode on a fast path of their own; libspng decodes the rest,
// and whatever the fast path finds amiss. Either way an image must come out as libspng's decode of it did, so
// every case here is judged against libspng's own RGBA8 decode, premultiplied.

namespace {

using Pixels = std::vector<std::uint32_t>;

std::uint32_t premultiplied(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    auto times = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (times(r) << 16) | (times(g) << 8) | times(b);
}

// libspng's own decode, or nothing where it fails.
std::optional<Pixels> libspngPixels(const Bytes& png) {
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, png.data(), png.size());
    std::size_t size = 0;
    Bytes rgba;
    int status = spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size);
    if (status == 0) {
        rgba.resize(size);
        status = spng_decode_image(ctx, rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    }
    spng_ctx_free(ctx);
    if (status != 0) return std::nullopt;
    Pixels pixels;
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        pixels.push_back(premultiplied(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]));
    return pixels;
}

Pixels pixelsOf(cairo_surface_t* surface) {
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const std::uint8_t* data = cairo_image_surface_get_data(surface);
    Pixels pixels;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * std::size_t(stride));
        pixels.insert(pixels.end(), row, row + width);
    }
    return pixels;
}

// The fast path's decode, or nothing where it leaves the file to libspng.
std::optional<Pixels> fastPathPixels(const Bytes& png) {
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, png.data(), png.size());
    spng_ihdr ihdr{};
    std::optional<Pixels> pixels;
    if (spng_get_ihdr(ctx, &ihdr) == 0) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(ihdr.width), int(ihdr.height));
        if (ui::detail::decodePngFast(ctx, png, surface)) pixels = pixelsOf(surface);
        cairo_surface_destroy(surface);
    }
    spng_ctx_free(ctx);
    return pixels;
}

std::optional<Pixels> imagePixels(const Bytes& png) {
    auto image = ui::Image::fromData(png);
    if (!image) return std::nullopt;
    Pixels pixels;
    for (int y = 0; y < image->pixelHeight(); ++y)
        for (int x = 0; x < image->pixelWidth(); ++x) pixels.push_back(image->pixel(x, y));
    return pixels;
}

// The filter type of every row, read from the inflated image data.
std::vector<int> filterTypes(const Bytes& png, std::size_t storedRowBytes) {
    Bytes stream;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length =
            (std::size_t(png[at]) << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
        if (std::string(png.begin() + long(at) + 4, png.begin() + long(at) + 8) == "IDAT")
            stream.insert(stream.end(), png.begin() + long(at) + 8, png.begin() + long(at + 8 + length));
        at += 12 + length;
    }
    Bytes rows(1 << 20);
    uLongf size = rows.size();
    if (uncompress(rows.data(), &size, stream.data(), stream.size()) != Z_OK) return {};
    std::vector<int> types;
    for (std::size_t at = 0; at < size; at += storedRowBytes) types.push_back(rows[at]);
    return types;
}

std::uint32_t nextRandom(std::uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 24;
}

// A PNG written chunk by chunk, for the files no encoder writes.
struct HandMadePng {
    static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes bytes{std::begin(signature), std::end(signature)};

    HandMadePng& chunk(const std::string& type, const Bytes& data, bool badCrc = false) {
        for (int s = 24; s >= 0; s -= 8) bytes.push_back(std::uint8_t(data.size() >> s));
        Bytes body(type.begin(), type.end());
        body.insert(body.end(), data.begin(), data.end());
        bytes.insert(bytes.end(), body.begin(), body.end());
        const auto crc = std::uint32_t(crc32(0, body.data(), uInt(body.size()))) ^ (badCrc ? 1u : 0u);
        for (int s = 24; s >= 0; s -= 8) bytes.push_back(std::uint8_t(crc >> s));
        return *this;
    }
    HandMadePng& header(std::uint32_t width, std::uint32_t height, std::uint8_t colourType) {
        Bytes data;
        for (std::uint32_t v : {width, height})
            for (int s = 24; s >= 0; s -= 8) data.push_back(std::uint8_t(v >> s));
        data.insert(data.end(), {8, colourType, 0, 0, 0});
        return chunk("IHDR", data);
    }
    HandMadePng& end() { return chunk("IEND", {}); }
};

Bytes zlibOf(const Bytes& data) {
    Bytes out(compressBound(uLong(data.size())));
    uLongf size = out.size();
    compress(out.data(), &size, data.data(), uLong(data.size()));
    out.resize(size);
    return out;
}

Bytes slice(const Bytes& b, std::size_t from, std::size_t to) {
    return Bytes(b.begin() + long(from), b.begin() + long(std::min(to, b.size())));
}

}  // namespace

// Every colour type the fast path takes, under each of the five filters and the encoder's own mix, at sizes where
// the fast steps of a row meet its ends: one pixel, one row, one column, and rows wider than any step.
TEST(PngFastPath, DecodesEveryColourTypeAndFilterAsLibspngDoes) {
    const std::vector<spng_plte_entry> palette = {{0, 0, 0, 0}, {255, 0, 0, 0}, {10, 200, 30, 0}, {255, 255, 255, 0}};
    struct Colour {
        const char* what;
        std::uint8_t type;
        int pixelBytes;
        std::vector<spng_plte_entry> palette;
        std::vector<std::uint8_t> paletteAlpha;
        std::vector<std::uint16_t> colourKey;
    };
    const Colour colours[] = {
        {"grey", SPNG_COLOR_TYPE_GRAYSCALE, 1, {}, {}, {}},
        {"grey with a transparent level", SPNG_COLOR_TYPE_GRAYSCALE, 1, {}, {}, {7}},
        {"grey and alpha", SPNG_COLOR_TYPE_GRAYSCALE_ALPHA, 2, {}, {}, {}},
        {"rgb", SPNG_COLOR_TYPE_TRUECOLOR, 3, {}, {}, {}},
        {"rgb with a transparent colour", SPNG_COLOR_TYPE_TRUECOLOR, 3, {}, {}, {7, 7, 7}},
        {"rgba", SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 4, {}, {}, {}},
        {"palette", SPNG_COLOR_TYPE_INDEXED, 1, palette, {}, {}},
        {"palette, some entries translucent", SPNG_COLOR_TYPE_INDEXED, 1, palette, {0, 128}, {}},
    };
    struct Filter {
        const char* what;
        int choice;
        int type;  // the rows' filter type, -1 for a mix
    };
    const Filter filters[] = {
        {"none", SPNG_FILTER_CHOICE_NONE, 0}, {"sub", SPNG_FILTER_CHOICE_SUB, 1},
        {"up", SPNG_FILTER_CHOICE_UP, 2},     {"average", SPNG_FILTER_CHOICE_AVG, 3},
        {"paeth", SPNG_FILTER_CHOICE_PAETH, 4}, {"any", SPNG_FILTER_CHOICE_ALL, -1},
    };
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{1, 1}, {37, 1}, {1, 7}, {67, 9}};
    for (const Colour& colour : colours)
        for (const Filter& filter : filters)
            for (const auto& [width, height] : sizes) {
                SCOPED_TRACE(std::string(colour.what) + ", " + filter.what + ", " + std::to_string(width) + "x" +
                             std::to_string(height));
                PngSpec spec(width, height, colour.type, 8, 0, colour.palette, colour.paletteAlpha);
                spec.colourKey = colour.colourKey;
                spec.filterChoice = filter.choice;
                // Noise, so that every branch of every predictor is taken, with the transparent value among it.
                Bytes rows;
                std::uint32_t seed = width * 31 + height;
                for (std::uint32_t i = 0; i < width * height * std::uint32_t(colour.pixelBytes); ++i) {
                    const std::uint32_t r = nextRandom(seed);
                    rows.push_back(std::uint8_t(colour.type == SPNG_COLOR_TYPE_INDEXED ? r % palette.size()
                                                : r % 5 == 0                            ? 7
                                                                                        : r));
                }
                const Bytes png = encodePng(spec, rows);
                ASSERT_FALSE(png.empty());
                if (filter.type >= 0) {
                    for (int type : filterTypes(png, width * std::uint32_t(colour.pixelBytes) + 1))
                        ASSERT_TRUE(type == filter.type || type == 0) << "the encoder wrote filter " << type;
                }
                const std::optional<Pixels> expected = libspngPixels(png);
                ASSERT_TRUE(expected);
                EXPECT_EQ(fastPathPixels(png), expected);
                EXPECT_EQ(imagePixels(png), expected);
            }
}

// Files with something amiss, or odd: the fast path either decodes them exactly as libspng does, or leaves them to
// libspng, whose outcome (no image, or what it shows) is then the image's.
TEST(PngFastPath, OddFilesComeOutAsLibspngHasThem) {
    const std::uint32_t width = 5, height = 4;
    Bytes rows;  // RGB rows, each with its filter type (none)
    for (std::uint32_t y = 0; y < height; ++y) {
        rows.push_back(0);
        for (std::uint32_t x = 0; x < width * 3; ++x) rows.push_back(std::uint8_t(x * 17 + y * 40));
    }
    const Bytes stream = zlibOf(rows);
    Bytes badAdler = stream;
    badAdler.back() ^= 1;
    Bytes badFilter = rows;
    badFilter[(width * 3 + 1) * 2] = 5;  // the third row's
    Bytes withExtraRow = rows;
    withExtraRow.insert(withExtraRow.end(), rows.begin(), rows.begin() + width * 3 + 1);
    Bytes badStreamHeader = stream;
    badStreamHeader[1] ^= 1;  // its check bits
    const Bytes indices = {0, 0, 1, 2, 3, 0, 1, 0, 0, 0};  // two rows of four, an index past a palette of three
    const Bytes twoColours = {0, 0, 1, 1, 0, 0, 1, 0, 0, 1};
    auto palettePng = [] { return HandMadePng().header(4, 2, 3); };
    const Bytes palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    const Bytes greyRows = {0, 7, 8, 9, 10, 0, 11, 12, 13, 14};

    enum class Path { Fast, Libspng };
    struct Case {
        const char* what;
        Bytes png;
        Path path;
    };
    auto header = [&] { return HandMadePng().header(width, height, 2); };
    const Bytes head = slice(stream, 0, 7), tail = slice(stream, 7, stream.size()), text = {'a', 0, 'b'};
    const Case cases[] = {
        {"well formed", header().chunk("IDAT", stream).end().bytes, Path::Fast},
        {"its data over three chunks, one empty",
         header().chunk("IDAT", head).chunk("IDAT", {}).chunk("IDAT", tail).end().bytes, Path::Fast},
        {"no end chunk", header().chunk("IDAT", stream).bytes, Path::Fast},
        {"bytes after the stream", header().chunk("IDAT", stream).chunk("IDAT", {1, 2, 3}).end().bytes, Path::Fast},
        {"a damaged text chunk after the data", header().chunk("IDAT", stream).chunk("tEXt", text, true).end().bytes,
         Path::Fast},
        {"a damaged text chunk before the data", header().chunk("tEXt", text, true).chunk("IDAT", stream).end().bytes,
         Path::Fast},
        {"cut in its data", slice(header().chunk("IDAT", stream).bytes, 0, 33 + 8 + stream.size() / 2), Path::Libspng},
        {"a wrong CRC on its data", header().chunk("IDAT", stream, true).end().bytes, Path::Libspng},
        {"a wrong CRC on its first data chunk", header().chunk("IDAT", head, true).chunk("IDAT", tail).end().bytes,
         Path::Libspng},
        {"a wrong Adler-32", header().chunk("IDAT", badAdler).end().bytes, Path::Libspng},
        {"no Adler-32", header().chunk("IDAT", slice(stream, 0, stream.size() - 4)).end().bytes, Path::Libspng},
        {"a broken stream header", header().chunk("IDAT", badStreamHeader).end().bytes, Path::Libspng},
        {"too little image data", header().chunk("IDAT", zlibOf(slice(rows, 0, rows.size() - 1))).end().bytes,
         Path::Libspng},
        {"a row too many", header().chunk("IDAT", zlibOf(withExtraRow)).end().bytes, Path::Libspng},
        {"filter type 5", header().chunk("IDAT", zlibOf(badFilter)).end().bytes, Path::Libspng},
        {"its data split by another chunk",
         header().chunk("IDAT", head).chunk("tEXt", text).chunk("IDAT", tail).end().bytes, Path::Libspng},
        {"a palette index past the palette",
         palettePng().chunk("PLTE", palette).chunk("IDAT", zlibOf(indices)).end().bytes,
         Path::Libspng},
        {"a palette image without a palette", palettePng().chunk("IDAT", zlibOf(indices)).end().bytes,
         Path::Libspng},
        {"its transparency before its palette",
         palettePng().chunk("tRNS", {0}).chunk("PLTE", palette).chunk("IDAT", zlibOf(twoColours)).end().bytes,
         Path::Fast},
        {"a second palette after the data",
         palettePng().chunk("PLTE", palette).chunk("IDAT", zlibOf(twoColours)).chunk("PLTE", {}).end().bytes,
         Path::Fast},
        {"a transparent grey no 8-bit sample has",
         HandMadePng().header(4, 2, 0).chunk("tRNS", {1, 7}).chunk("IDAT", zlibOf(greyRows)).end().bytes,
         Path::Libspng},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Pixels> expected = libspngPixels(c.png);
        const std::optional<Pixels> fast = fastPathPixels(c.png);
        if (c.path == Path::Fast) {
            ASSERT_TRUE(expected);
            EXPECT_EQ(fast, expected);
        } else {
            EXPECT_FALSE(fast);
        }
        EXPECT_EQ(imagePixels(c.png), expected);
    }
}

// Large images inflate on a thread of their own, some windows of rows ahead: a whole image comes out as libspng's,
// and one that breaks anywhere (in its stream, or in a row the inflating thread has long passed) stops it.
TEST(PngFastPath, ALargeImageBreakingAnywhereEndsCleanly) {
    const std::uint32_t width = 700, height = 400;
    Bytes pixels;
    std::uint32_t seed = 1;
    for (std::uint32_t i = 0; i < width * height * 3; ++i)
        pixels.push_back(std::uint8_t(i / 3 % width + nextRandom(seed) % 9));
    PngSpec spec(width, height, SPNG_COLOR_TYPE_TRUECOLOR);
    const Bytes png = encodePng(spec, pixels);
    ASSERT_FALSE(png.empty());
    const std::optional<Pixels> expected = libspngPixels(png);
    ASSERT_TRUE(expected);
    EXPECT_EQ(fastPathPixels(png), expected);

    // Palette images whose index runs past the palette at a late row: the reader fails while the inflater is ahead.
    Bytes stored;
    for (std::uint32_t y = 0; y < height; ++y) {
        stored.push_back(0);
        for (std::uint32_t x = 0; x < width; ++x) stored.push_back(y == height - 3 && x == 5 ? 9 : std::uint8_t(x % 3));
    }
    const Bytes pastPalette = HandMadePng()
                                  .header(width, height, 3)
                                  .chunk("PLTE", {1, 2, 3, 4, 5, 6, 7, 8, 9})
                                  .chunk("IDAT", zlibOf(stored))
                                  .end()
                                  .bytes;
    for (std::size_t keep : {png.size() / 10, png.size() / 2, png.size() - 20}) {
        SCOPED_TRACE("cut at " + std::to_string(keep));
        const Bytes cut = slice(png, 0, keep);
        EXPECT_FALSE(fastPathPixels(cut));
        EXPECT_EQ(imagePixels(cut), libspngPixels(cut));
    }
    EXPECT_FALSE(fastPathPixels(pastPalette));
    EXPECT_EQ(imagePixels(pastPalette), libspngPixels(pastPalette));
}

// Hostile files cost what they declare: the image data is inflated into a few windows of rows, never further than
// the rows need, its chunks are read one at a time, and a tiny file declaring the largest image takes no more than
// its empty pixels.
TEST(PngFastPath, HostileFilesCostOnlyWhatTheyDeclare) {
    constexpr std::size_t MB = 1 << 20;
    const Bytes stream = zlibOf(Bytes(4 * (4 * 4 + 1), 0));
    HandMadePng manyChunks;
    manyChunks.header(4, 4, 6).chunk("IDAT", slice(stream, 0, 2));
    for (int i = 0; i < 500000; ++i) manyChunks.chunk("IDAT", {});
    manyChunks.chunk("IDAT", slice(stream, 2, stream.size())).end();
    struct Case {
        const char* what;
        Bytes png;
        bool fast;
        std::size_t peakLimit;
    };
    const Case cases[] = {
        {"a 4 x 4 image whose data inflates to 200 MB",
         HandMadePng().header(4, 4, 6).chunk("IDAT", deflatedRun(0, 200)).end().bytes, false, 8 * MB},
        {"a tiny file declaring 8192 x 8192",
         HandMadePng().header(8192, 8192, 6).chunk("IDAT", zlibOf({0, 1, 2})).end().bytes, false, 16 * MB},
        {"a 4 x 4 image over half a million empty chunks", manyChunks.bytes, true, 4 * MB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fastPathPixels(c.png).has_value(), c.fast);
        PeakMemory peak;
        auto image = ui::Image::fromData(c.png);
        const std::size_t growth = peak.growth();
        EXPECT_LE(growth, PeakMemory::allowing(c.peakLimit)) << "peak " << growth / MB << " MB";
        EXPECT_EQ(image ? imagePixels(c.png) : std::nullopt, libspngPixels(c.png));
    }
}
