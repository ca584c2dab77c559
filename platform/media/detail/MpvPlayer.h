#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct mpv_handle;
struct mpv_render_context;

namespace media::detail {

// One libmpv player for one address. libmpv runs on threads of its own and only signals that it has
// something; the signal is posted to the main run loop, where the events are drained and handed to the
// listener, so every callback of this class runs on the main thread. Nothing here waits for libmpv: the
// handle is destroyed on a thread of its own.
class MpvPlayer : public std::enable_shared_from_this<MpvPlayer> {
public:
    enum class EndReason { Ended, Error, Stopped };
    struct Listener {
        std::function<void()> loaded;              // the file is open and its tracks known
        std::function<void()> playbackRestarted;   // playback runs (again) after loading or a seek
        std::function<void(bool paused)> pauseChanged;
        std::function<void(EndReason)> ended;
        std::function<void()> frameReady;           // a new video frame can be rendered
    };

    // A stream held in memory by the demuxer is capped, so a hostile source cannot grow it without end.
    static constexpr std::int64_t kDemuxerMaxBytes = 32 * 1024 * 1024;
    // A network source that sends nothing for this long ends in an error.
    static constexpr int kNetworkTimeoutSeconds = 20;
    // Rendered frames are no larger than this on either side; the view scales them.
    static constexpr int kMaxFrameSide = 1280;

    // `rendersVideo`: frames are rendered into memory (video output "libmpv"), else there is no video
    // output; `playsSound`: the system's sound output, else none. Null when libmpv cannot start.
    static std::shared_ptr<MpvPlayer> create(bool rendersVideo, bool playsSound, Listener listener);
    ~MpvPlayer();
    MpvPlayer(const MpvPlayer&) = delete;
    MpvPlayer& operator=(const MpvPlayer&) = delete;

    void load(const std::string& address, bool paused);
    void setPaused(bool paused);
    void setSpeed(double speed);
    double speed() const { return speed_; }
    bool isPaused() const { return paused_; }
    void stop();

    // The latest frame as premultiplied ARGB32 (opaque), empty when none has been rendered.
    struct Frame {
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels;
    };
    // Renders the current frame when libmpv has a new one; answers whether it did.
    bool renderFrame(Frame& frame);

    struct Private {
        explicit Private() = default;
    };
    MpvPlayer(Private, mpv_handle* handle, Listener listener);

private:
    static void wakeup(void* context);
    static void renderUpdate(void* context);
    void drainEvents();
    bool startRendering();
    void command(std::initializer_list<const char*> words);

    mpv_handle* handle_ = nullptr;
    mpv_render_context* render_ = nullptr;
    Listener listener_;
    double speed_ = 1;
    bool paused_ = false;
    // Set by the wakeup while a drain is queued, so libmpv's bursts queue one drain, not one per event.
    std::atomic<bool> drainQueued_{false};
    std::atomic<bool> frameQueued_{false};
};

}  // namespace media::detail
