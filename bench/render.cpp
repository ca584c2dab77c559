// Rendering while scrolling: a phone screen at scale 2 showing a scroll view of 200 grid tiles (an image
// view with a JPEG thumbnail clipped to rounded corners, three labels, a star button, a white card with a
// soft shadow), the content offset changing every frame as a drag would. Frames per second against the
// ceiling of the same run: copying the finished frame alone, as a display does with every frame.
//   Scroll:           the whole scene
//   Scroll_NoText:    the same without the labels, to see what text drawing costs
//   Scroll_NoShadow:  the same without the shadows
//   Blit:             copying the 640 x 960 frame buffer
// On a busy machine run it with --benchmark_repetitions=5: the summary then takes the medians.

#include "platform/core/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/HeadlessDisplay.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace ui;

constexpr int kTiles = 200;
constexpr float kMargin = 8, kColumnWidth = 148;

// A thumbnail as the demo catalogue serves them: a 160 x 90 JPEG, decoded once and shared, stretched over
// the tile's image.
std::shared_ptr<const Image> thumbnail(int seed) {
    const int w = 160, h = 90;
    std::vector<unsigned char> rgb(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &rgb[(std::size_t(y) * w + x) * 3];
            p[0] = static_cast<unsigned char>((x * 255 / w + seed * 40) % 256);
            p[1] = static_cast<unsigned char>(y * 255 / h);
            p[2] = static_cast<unsigned char>(((x ^ y) + seed * 17) % 256);
        }
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, rgb.data(), w, 0, h, TJPF_RGB, &jpeg, &size, TJSAMP_420, 85, 0);
    auto image = Image::fromData({jpeg, size});
    tjFree(jpeg);
    tjDestroy(tj);
    return image;
}

struct Options {
    bool text = true;
    bool shadow = true;
};

std::string title(int i) {
    static const char* const words[] = {"Sunset", "over", "the", "harbour", "how", "to", "fold", "a", "paper",
                                        "crane", "in", "under", "two", "minutes", "live", "final", "with"};
    std::string t = "#" + std::to_string(i);
    for (int w = 0; w < 3 + i % 9; ++w) t += std::string(" ") + words[(i * 7 + w * 3) % std::size(words)];
    return t;
}

std::shared_ptr<Label> label(const std::string& text, Color color) {
    auto l = Label::create();
    l->setFont(Font::named("HelveticaNeue", 10));
    l->setNumberOfLines(0);
    l->setTextColor(color);
    l->setBackgroundColor(Color::clear());
    l->setText(text);
    return l;
}

// The video tile of the catalogue grid at the grid's column width, made and laid out as it makes and lays
// itself out: thumbnail, cover strip, caption, separator, star button, views and duration.
std::shared_ptr<View> tile(int i, const Options& options, Rect frame, float& height) {
    static const std::vector<std::shared_ptr<const Image>> thumbnails = [] {
        std::vector<std::shared_ptr<const Image>> t;
        for (int s = 0; s < 8; ++s) t.push_back(thumbnail(s));
        return t;
    }();
    float w = frame.width();
    float H = std::floor(140 / (160 / w));
    auto card = View::create();
    card->setBackgroundColor(Color::whiteColor());
    card->layer().setCornerRadius(3);
    if (options.shadow) {
        card->layer().setShadowOffset({-2, 1});
        card->layer().setShadowRadius(3);
        card->layer().setShadowOpacity(0.5);
    }
    auto image = ImageView::create(thumbnails[std::size_t(i) % thumbnails.size()]);
    image->setFrame({0, 0, w, H});
    image->setClipsToBounds(true);
    image->layer().setCornerRadius(3);
    card->addSubview(image);
    auto caption = label(title(i), Color::blackColor());
    Size measured = caption->font().measure(caption->text(), {w - 8, Font::unbounded}, caption->lineBreakMode());
    caption->setFrame({4, H, measured.width, measured.height + 8});
    float s = H + measured.height + 8 + 2;
    auto separator = View::create({0, s, w, 1});
    separator->setBackgroundColor(Color::patternImageNamed("GridAttributeSeparator.png"));
    separator->setClipsToBounds(true);
    card->addSubview(separator);
    if (options.text) {
        card->addSubview(caption);
        auto views = label(std::to_string(1000 + i * 37), Color::white(2.0f / 3));
        views->setFrame({28, s + 7.5f, (w - 30) / 2, 12});
        card->addSubview(views);
        auto duration = label(std::to_string(i % 10) + ":" + std::to_string(10 + i % 50), Color::white(2.0f / 3));
        duration->setFrame({(w - 30) / 2 + 58, s + 7.5f, w - 30, 12});
        card->addSubview(duration);
    }
    auto cover = View::create({0, H - 4, w, 4});
    cover->setBackgroundColor(Color::whiteColor());
    card->addSubview(cover);
    auto star = Button::create({0, s, 25, 25});
    star->setImage(Image::named("favorites.png"), ControlState::Normal);
    star->setImage(Image::named("favorites-selected.png"), ControlState::Selected);
    star->setClipsToBounds(true);
    card->addSubview(star);
    height = s + 25;
    card->setFrame({frame.origin, {w, height}});
    return card;
}

struct Scene {
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 320, 480));
    std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(Rect(0, 0, 320, 480));
    HeadlessDisplay display{window, {320, 480}, 2};

    explicit Scene(const Options& options) {
        Image::setPreferredScale(2);  // as the program does on a screen of scale 2: the @2x images
        window->setBackgroundColor(Color::patternImageNamed("BackgroundPattern.png"));
        float columns[2] = {kMargin, kMargin};
        for (int i = 0; i < kTiles; ++i) {
            int c = columns[1] < columns[0] ? 1 : 0;
            float height = 0;
            scroll->addSubview(tile(i, options, {kMargin + c * (kMargin + kColumnWidth), columns[c], kColumnWidth, 0}, height));
            columns[c] += height + kMargin;
        }
        scroll->setContentSize({320, std::max(columns[0], columns[1])});
        window->addSubview(scroll);
        display.render();
    }

    // One frame of a drag through the content, down and back up.
    void step(int frame) {
        float range = scroll->contentSize().height - 480;
        float t = std::fmod(frame * 7.0f, 2 * range);
        scroll->setContentOffset({0, t < range ? t : 2 * range - t});
        if (!display.renderIfNeeded()) std::abort();  // every frame here must be drawn
    }
};

void scroll(benchmark::State& state, Options options) {
    core::RunLoop::main().useManualClock();
    Scene scene(options);
    int frame = 0;
    for (auto _ : state) scene.step(++frame);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Scroll(benchmark::State& s) { scroll(s, {}); }
void BM_Scroll_NoText(benchmark::State& s) { scroll(s, {.text = false}); }
void BM_Scroll_NoShadow(benchmark::State& s) { scroll(s, {.shadow = false}); }

void BM_Blit(benchmark::State& state) {
    Scene scene({});
    cairo_surface_t* source = scene.display.frame().surface();
    cairo_surface_flush(source);
    const unsigned char* from = cairo_image_surface_get_data(source);
    std::size_t bytes = std::size_t(cairo_image_surface_get_stride(source)) * cairo_image_surface_get_height(source);
    std::vector<unsigned char> to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from, bytes);
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_Scroll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scroll_NoText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scroll_NoShadow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blit)->Unit(benchmark::kMillisecond);

// After the usual table: frames per second of each, the ratio to the blit, and the 60 fps verdict.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    struct Reporter : benchmark::ConsoleReporter {
        std::map<std::string, double> ns;
        std::set<std::string> medians;
        void ReportRuns(const std::vector<Run>& runs) override {
            ConsoleReporter::ReportRuns(runs);
            // With repetitions, the median stands for a benchmark: this machine is often busy with more.
            for (const Run& r : runs) {
                if (r.run_type == Run::RT_Iteration && !medians.count(r.run_name.str())) {
                    ns[r.run_name.str()] = r.GetAdjustedRealTime() * 1e6;  // from ms
                } else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                    ns[r.run_name.str()] = r.GetAdjustedRealTime() * 1e6;
                    medians.insert(r.run_name.str());
                }
            }
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double blit = reporter.ns["BM_Blit"];
    for (const char* name : {"BM_Scroll", "BM_Scroll_NoText", "BM_Scroll_NoShadow"}) {
        double ns = reporter.ns[name];
        if (ns <= 0 || blit <= 0) continue;
        std::printf("render %-18s %7.1f frames/s, blit alone %7.1f frames/s, %.1fx the cost of the blit, %s 60 fps\n",
                    name + 3, 1e9 / ns, 1e9 / blit, ns / blit, 1e9 / ns >= 60 ? "keeps" : "does not keep");
    }
    benchmark::Shutdown();
    return 0;
}
