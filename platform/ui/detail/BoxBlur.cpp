#include "platform/ui/detail/BoxBlur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ui::detail {

namespace {

// One pass of a box `2 * half + 1` wide over `count` samples `step` apart; outside the image is transparent.
// `average` holds the rounded mean of every possible window sum, a division each pixel would cost.
void blurLine(unsigned char* p, int count, int step, int half, const std::vector<unsigned char>& average,
              std::vector<int>& tmp) {
    tmp.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) tmp[i] = p[i * step];
    int sum = 0;
    for (int i = -half; i <= half; ++i) sum += (i >= 0 && i < count) ? tmp[i] : 0;
    for (int i = 0; i < count; ++i) {
        p[i * step] = average[static_cast<std::size_t>(sum)];
        int out = i - half, in = i + half + 1;
        if (out >= 0) sum -= tmp[out];
        if (in < count) sum += tmp[in];
    }
}

}  // namespace

void boxBlurA8(unsigned char* data, int width, int height, int stride, double radius) {
    // Three passes of width w have a variance of (w² - 1) / 4: a box about `radius` wide gives σ = radius / 2.
    int half = static_cast<int>(std::lround((std::sqrt(radius * radius + 1) - 1) / 2));
    if (half <= 0) return;
    int window = 2 * half + 1;
    std::vector<unsigned char> average(static_cast<std::size_t>(255 * window) + 1);
    for (std::size_t sum = 0; sum < average.size(); ++sum) {
        average[sum] = static_cast<unsigned char>((static_cast<int>(sum) + window / 2) / window);
    }
    std::vector<int> tmp;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y) blurLine(data + static_cast<long>(y) * stride, width, 1, half, average, tmp);
        for (int x = 0; x < width; ++x) blurLine(data + x, height, stride, half, average, tmp);
    }
}

}  // namespace ui::detail
