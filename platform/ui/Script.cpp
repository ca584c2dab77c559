/*
 * Turns the text of a script into a list of timed steps. load() reads a file of limited size and
 * hands it to parse(), which takes one line at a time, checks its time and lets actionOf() build
 * the action from the words that follow. The first bad line ends the parse with a message, so a
 * caller gets a whole script or none. The words are views into the caller's text; a step copies
 * what it keeps.
 */
#include "platform/ui/Script.h"

#include <glib.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace ui {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A carriage return is dropped at the end only, so lines ending in CRLF read like those ending in
// LF.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The words point into the line itself, which lets actionOf() work out where the rest of a line
// starts.
std::vector<std::string_view> wordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        std::size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::optional<double> numberIn(std::string_view word) {
    double value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The number must take up the whole word, so "1.5s" is refused; "inf" and "nan", which
    // from_chars accepts, fall to the isfinite test.
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<float> coordinateIn(std::string_view word) {
    auto value = numberIn(word);
    // Compared while still a double, before the narrowing to float.
    if (!value || std::abs(*value) > Script::kMaxCoordinate) return std::nullopt;
    return float(*value);
}

std::optional<Key> keyNamed(std::string_view name) {
    if (name == "Return") return Key::Return;
    if (name == "Backspace") return Key::Backspace;
    if (name == "Escape") return Key::Escape;
    if (name == "Tab") return Key::Tab;
    return std::nullopt;
}

bool namesPng(std::string_view file) {
    // A bare ".png" is refused for want of a name, and "a.PNG" passes. The copy gives the C
    // function the terminating NUL that a view lacks.
    return file.size() > 4 && g_ascii_strcasecmp(std::string(file.substr(file.size() - 4)).c_str(), ".png") == 0;
}

// The action of one line, given the words after `at SECONDS`; nothing, with the reason, when wrong.
std::optional<Script::Action> actionOf(std::string_view line, const std::vector<std::string_view>& words,
                                       std::string& why) {
    // parse() passes at least three words, so this one exists and the count below cannot wrap
    // around.
    const std::string_view name = words[2];
    const std::size_t count = words.size() - 3;
    auto argument = [&](std::size_t i) { return words[3 + i]; };
    if (name == "tap") {
        if (count == 2) {
            auto x = coordinateIn(argument(0)), y = coordinateIn(argument(1));
            // A wrong count and a bad number both fall through to the same message, as in the
            // other branches.
            if (x && y) return Script::Tap{{*x, *y}};
        }
        why = "tap wants X Y, in window points";
    } else if (name == "drag") {
        if (count == 5) {
            auto x1 = coordinateIn(argument(0)), y1 = coordinateIn(argument(1));
            auto x2 = coordinateIn(argument(2)), y2 = coordinateIn(argument(3));
            auto seconds = numberIn(argument(4));
            if (x1 && y1 && x2 && y2 && seconds && *seconds >= 0 && *seconds <= Script::kMaxDragSeconds) {
                return Script::Drag{{*x1, *y1}, {*x2, *y2}, *seconds};
            }
        }
        why = "drag wants X1 Y1 X2 Y2 SECONDS, in window points and at most " +
              std::to_string(int(Script::kMaxDragSeconds)) + " seconds";
    } else if (name == "pinch") {
        if (count == 5) {
            auto x = coordinateIn(argument(0)), y = coordinateIn(argument(1));
            auto from = coordinateIn(argument(2)), to = coordinateIn(argument(3));
            auto seconds = numberIn(argument(4));
            if (x && y && from && to && *from >= 0 && *to >= 0 && seconds && *seconds >= 0 &&
                *seconds <= Script::kMaxDragSeconds) {
                return Script::Pinch{{*x, *y}, *from, *to, *seconds};
            }
        }
        why = "pinch wants X Y FROM TO SECONDS: the fingers' centre in window points, their distance from and to "
              "in points, and at most " +
              std::to_string(int(Script::kMaxDragSeconds)) + " seconds";
    } else if (name == "type") {
        // The rest of the line, spaces and all.
        std::string_view text = trimmed(line.substr(std::size_t(name.data() + name.size() - line.data())));
        // Taken from the line, not from the words, so "type a  b" keeps both inner spaces; only
        // the ends are trimmed. With a length given, a NUL byte also fails the validation.
        if (!text.empty() && g_utf8_validate(text.data(), gssize(text.size()), nullptr)) {
            return Script::Type{std::string(text)};
        }
        why = "type wants the text to type, in UTF-8";
    } else if (name == "key") {
        if (count == 1) {
            if (auto key = keyNamed(argument(0))) return Script::Press{*key};
        }
        why = "key wants one of Return, Backspace, Escape, Tab";
    } else if (name == "screenshot") {
        // Words split at blanks, so a file name with a space counts as two and is refused.
        if (count == 1 && namesPng(argument(0))) return Script::Screenshot{std::string(argument(0))};
        why = "screenshot wants one FILE.png";
    } else if (name == "dump") {
        if (count == 1) return Script::Dump{std::string(argument(0))};
        why = "dump wants one FILE";
    } else if (name == "quit") {
        if (count == 0) return Script::Quit{};
        why = "quit wants nothing after it";
    } else {
        why = "unknown action '" + std::string(name) +
              "' (tap, drag, pinch, type, key, screenshot, dump or quit)";
    }
    return std::nullopt;
}

}  // namespace

std::optional<Script> Script::parse(std::string_view text, std::string& error) {
    Script script;
    core::TimeInterval last = 0;
    std::string_view lastWord = "0";
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // A last line without a newline takes all that remains, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Blank lines and comments count too, so the number in a message matches the line in the
        // file.
        ++number;
        if (line.empty() || line.front() == '#') continue;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        const std::vector<std::string_view> words = wordsOf(line);
        // A trimmed line that is not empty has at least one word, so words[0] exists.
        if (words[0] != "at" || words.size() < 3) return fail("a step is 'at SECONDS ACTION ARGS...'");
        const std::optional<double> at = numberIn(words[1]);
        if (!at || *at < 0 || *at > kMaxTime) return fail("'" + std::string(words[1]) + "' is not a time in seconds");
        // Equal times pass, so several steps may share a moment and the steps stay in time order.
        if (*at < last) {
            return fail("the time goes backwards (" + std::string(words[1]) + " after " + std::string(lastWord) + ")");
        }
        std::string why;
        std::optional<Action> action = actionOf(line, words, why);
        if (!action) return fail(why);
        script.steps_.push_back(Step{*at, number, std::move(*action)});
        last = *at;
        // Kept as written, so the message quotes the script's own spelling of the time; the view
        // stays valid because only text's start moves, not its characters.
        lastWord = words[1];
    }
    // Text with nothing but blanks and comments gives a script without steps, not an error.
    return script;
}

std::optional<Script> Script::load(const std::filesystem::path& file, std::string& error) {
    std::error_code ignored;
    // Checked first because on some platforms a folder opens like a file and then yields no bytes,
    // which would pass for an empty script. The error code keeps this from throwing; a path that
    // cannot be examined goes on to the open below.
    if (std::filesystem::is_directory(file, ignored)) {
        error = file.string() + ": a folder, not a script";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot read it: " + std::strerror(errno);
        return std::nullopt;
    }
    // One byte over the limit tells a file that is too long from one that just fits, without
    // reading the rest.
    std::string text(kMaxBytes + 1, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    // A shorter file ends the read early, and gcount() says how much of the buffer is real.
    text.resize(std::size_t(in.gcount()));
    if (text.size() > kMaxBytes) {
        error = file.string() + ": a script is at most " + std::to_string(kMaxBytes / 1024) + " KiB";
        return std::nullopt;
    }
    auto script = parse(text, error);
    if (!script) error = file.string() + ": " + error;
    return script;
}

}  // namespace ui
