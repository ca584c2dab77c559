/*
 * Compares what a test produced, a text or a frame, with a stored file, or writes that file anew.
 * The mode is settled at construction, and both match methods branch on it first, so in Update
 * mode nothing is compared. written() turns the outcome of either kind of write into a test
 * result.
 */
#include "tests/support/ExpectedFile.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The text's lines, each without its line end.
std::vector<std::string_view> lines(std::string_view text) {
    // The views point into the caller's buffer, which has to outlive them. A final '\n' adds no
    // line: "a\nb\n" and "a\nb" both give {a, b}.
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const auto end = text.find('\n');
        out.push_back(text.substr(0, end));
        // Without the npos case, end + 1 would wrap to 0 and the loop would take the same last
        // line for ever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return out;
}

std::string hint() {
    return std::string("; if the change is meant, run with ") + ExpectedFile::kUpdateVariable + "=1 to write it anew";
}

}  // namespace

ExpectedFile::Mode ExpectedFile::modeFromEnvironment() {
    const char* value = std::getenv(kUpdateVariable);
    // Only the exact value "1" updates; unset, empty or "true" compares.
    return value && std::string_view(value) == "1" ? Mode::Update : Mode::Compare;
}

ExpectedFile::ExpectedFile(fs::path path, Mode mode) : path_(std::move(path)), mode_(mode) {}

::testing::AssertionResult ExpectedFile::written(bool ok) const {
    if (ok) return ::testing::AssertionSuccess() << "wrote " << path_;
    return ::testing::AssertionFailure() << "could not write " << path_;
}

::testing::AssertionResult ExpectedFile::matches(std::string_view text) const {
    if (mode_ == Mode::Update) {
        std::ofstream out(path_, std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // The flush comes before the check because buffered bytes may fail only when they are
        // written out; a file that did not open fails here too.
        return written(out.flush().good());
    }
    std::ifstream in(path_, std::ios::binary);
    if (!in)
        return ::testing::AssertionFailure() << path_.string() << " is missing: run with " << kUpdateVariable
                                             << "=1 to write it";
    const std::string expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (expected == text) return ::testing::AssertionSuccess();

    const auto want = lines(expected), got = lines(text);
    std::size_t line = 0;
    while (line < want.size() && line < got.size() && want[line] == got[line]) ++line;
    auto shown = [](const std::vector<std::string_view>& all, std::size_t at) {
        return at < all.size() ? "\"" + std::string(all[at]) + "\"" : std::string("(no more lines)");
    };
    return ::testing::AssertionFailure()
           << "differs from " << path_.string() << " at line " << line + 1 << " of " << want.size() << ":\n"
           << "  expected: " << shown(want, line) << "\n"
           << "  actual:   " << shown(got, line) << "\n"
           << (want.size() == got.size() && line == want.size() ? "(only in the last line's end)\n" : "")
           << "the actual text has " << got.size() << " lines" << hint();
}

::testing::AssertionResult ExpectedFile::matchesFrame(ui::TestDriver& driver,
                                                      const ui::TestDriver::Tolerance& tolerance) const {
    if (mode_ == Mode::Update) return written(driver.screenshot(path_));
    const auto comparison = driver.compareWithReference(path_, tolerance);
    if (comparison.matches) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << comparison.message << hint();
}
