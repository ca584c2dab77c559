/*
 * Keeps the requested audio category and active flag in one shared object made on first use.
 */
#include "platform/media/AudioSession.h"

namespace media {

AudioSession& AudioSession::sharedInstance() {
    static AudioSession session;
    return session;
}

bool AudioSession::setCategory(const std::string& category) {
    if (category != kCategoryAmbient && category != kCategorySoloAmbient && category != kCategoryPlayback) return false;
    category_ = category;
    return true;
}

bool AudioSession::setActive(bool active) {
    active_ = active;
    return true;
}

// Assigns over the object in place, so references from sharedInstance() stay valid.
void AudioSession::resetForTesting() { *this = AudioSession(); }

}  // namespace media
