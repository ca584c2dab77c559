#pragma once

#include <string>

namespace media {

// The application's audio session: the category it plays in and whether it is active. The desktop has
// one output for every program, so the session only keeps what the application asked for.
class AudioSession {
public:
    static constexpr const char* kCategoryAmbient = "AVAudioSessionCategoryAmbient";
    static constexpr const char* kCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
    static constexpr const char* kCategoryPlayback = "AVAudioSessionCategoryPlayback";

    static AudioSession& sharedInstance();

    const std::string& category() const { return category_; }
    // False, and nothing changes, for a category that is not one of the above.
    bool setCategory(const std::string& category);
    bool isActive() const { return active_; }
    bool setActive(bool active);

    // Tests: the session as a process starts with it.
    void resetForTesting();

private:
    std::string category_ = kCategorySoloAmbient;
    bool active_ = false;
};

}  // namespace media
