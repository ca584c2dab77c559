#pragma once

#include "platform/core/Clock.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Key.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ui {

// What a person does with the program, written down for a scripted run (ScriptPlayer). One step a line,
// `at SECONDS ACTION ARGS...`, the seconds counted from the start and never going backwards:
//   tap X Y                     a finger taps the window point (X, Y)
//   drag X1 Y1 X2 Y2 SECONDS    a finger moves from one point to the other over SECONDS, stops, lifts
//   pinch X Y FROM TO SECONDS   two fingers centred on (X, Y) go from FROM to TO points apart over
//                               SECONDS, stop, lift
//   type TEXT                   the rest of the line, typed into the first responder
//   key NAME                    Return, Backspace, Escape or Tab
//   screenshot FILE.png         what the window shows, as a PNG
//   dump FILE                   the window's view tree with frames in window coordinates
//   quit                        the program ends
// Blank lines and lines starting with # are skipped.
class Script {
public:
    // Bounds on what a script may ask, so that a mistaken one fails at once instead of running away.
    static constexpr std::size_t kMaxBytes = 1024 * 1024;
    static constexpr core::TimeInterval kMaxTime = 24 * 60 * 60;
    static constexpr core::TimeInterval kMaxDragSeconds = 60;
    static constexpr float kMaxCoordinate = 100000;

    struct Tap {
        Point point;
    };
    struct Drag {
        Point from, to;
        core::TimeInterval seconds;
    };
    struct Pinch {
        Point centre;
        float from, to;
        core::TimeInterval seconds;
    };
    struct Type {
        std::string text;
    };
    struct Press {
        Key key;
    };
    struct Screenshot {
        std::filesystem::path file;
    };
    struct Dump {
        std::filesystem::path file;
    };
    struct Quit {};
    using Action = std::variant<Tap, Drag, Pinch, Type, Press, Screenshot, Dump, Quit>;

    struct Step {
        core::TimeInterval at;
        int line;
        Action action;
    };

    // The steps of the text, or nothing and in `error` what is wrong with the first bad line, by number.
    static std::optional<Script> parse(std::string_view text, std::string& error);
    // The script in `file`; errors name the file.
    static std::optional<Script> load(const std::filesystem::path& file, std::string& error);

    const std::vector<Step>& steps() const { return steps_; }

private:
    std::vector<Step> steps_;
};

}  // namespace ui
