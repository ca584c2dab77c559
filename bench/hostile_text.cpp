// A caption a hostile catalogue sends, laid out as a tile shows it: measured by the height rule (HelveticaNeue 10,
// word wrap, 132 points wide, unbounded height) and drawn into the tile at scale 2, against the time of a frame.
// Every round's caption is new, so the measure cache never hits, as on a feed page just arrived.
//   unbroken_1mb:  a megabyte without a place to break (its square once cost minutes).
//   spaced_1mb:    "a ! ! ! …", whose spaces allow no break either.
//   lines_1mb:     a megabyte of line breaks.

#include "bench/support/Compare.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TextStyle.h"

#include <chrono>
#include <string>

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kRounds = 11;
constexpr float kWidth = 132;

std::string repeated(std::string_view piece, std::size_t bytes) {
    std::string text;
    text.reserve(bytes + piece.size());
    while (text.size() < bytes) text += piece;
    return text;
}

void caption(const char* name, std::string_view piece) {
    const ui::Font font = ui::Font::named("HelveticaNeue", 10);
    const std::string body = repeated(piece, 1 << 20);
    int round = 0;
    bench::compare(name, 1, kRounds,
                   {"measured and drawn", [&] {
                        std::string text = std::to_string(++round) + body;
                        auto start = std::chrono::steady_clock::now();
                        ui::Size size = font.measure(text, {kWidth, 2147483648.0f}, ui::LineBreakMode::WordWrap, 0);
                        ui::GraphicsContext tile({kWidth + 8, 400}, 2);
                        ui::TextStyle style{font, ui::Color::blackColor(), ui::TextAlignment::Left,
                                            ui::LineBreakMode::TailTruncation, 0, ui::VerticalAlignment::Center};
                        tile.drawText(text, {4, 131, size.width, size.height + 8}, style);
                        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                    }},
                   bench::Budget{"a frame", kFrame});
}

}  // namespace

int main() {
    caption("hostile_text.unbroken_1mb", "a");
    caption("hostile_text.spaced_1mb", " !");
    caption("hostile_text.lines_1mb", "\n");
    return bench::exitStatus();
}
