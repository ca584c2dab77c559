/*
 * Wraps a libmpv core so that its events and frames reach a listener on the main run loop.
 * libmpv's two callbacks, one for events and one for frames, only set a flag and post a task
 * holding a weak reference; the task then drains the event queue or announces the frame. Commands
 * and property changes go the other way as asynchronous requests. For video, renderFrame draws
 * into a buffer supplied by the caller, through a software render context that must be freed
 * before the core is ended.
 */
#include "platform/media/detail/MpvPlayer.h"

#include "platform/core/RunLoop.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <algorithm>
#include <thread>

namespace media::detail {

namespace {

// Tags the observation of "pause" so that drainEvents can recognize its change events.
constexpr std::uint64_t kPauseProperty = 1;

void setOption(mpv_handle* handle, const char* name, const char* value) { mpv_set_option_string(handle, name, value); }

}  // namespace

std::shared_ptr<MpvPlayer> MpvPlayer::create(bool rendersVideo, bool playsSound, Listener listener) {
    mpv_handle* handle = mpv_create();
    if (!handle) return nullptr;
    // A player of the program's own: no configuration, scripts, key bindings or terminal output of the user's.
    setOption(handle, "config", "no");
    setOption(handle, "terminal", "no");
    setOption(handle, "input-default-bindings", "no");
    setOption(handle, "input-vo-keyboard", "no");
    setOption(handle, "osc", "no");
    setOption(handle, "load-scripts", "no");
    setOption(handle, "ytdl", "no");
    setOption(handle, "idle", "yes");
    setOption(handle, "hwdec", "no");
    setOption(handle, "audio-display", "no");
    setOption(handle, "vo", rendersVideo ? "libmpv" : "null");
    setOption(handle, "ao", playsSound ? "pulse,alsa,null" : "null");
    setOption(handle, "demuxer-max-bytes", std::to_string(kDemuxerMaxBytes).c_str());
    setOption(handle, "demuxer-max-back-bytes", "0");
    setOption(handle, "network-timeout", std::to_string(kNetworkTimeoutSeconds).c_str());
    // No player owns the handle yet, so it has to be destroyed here; from the next step on the
    // destructor does it.
    if (mpv_initialize(handle) < 0) {
        mpv_terminate_destroy(handle);
        return nullptr;
    }
    auto player = std::make_shared<MpvPlayer>(Private{}, handle, std::move(listener));
    mpv_observe_property(handle, kPauseProperty, "pause", MPV_FORMAT_FLAG);
    // The callbacks use weak_from_this, so they can be installed only once a shared_ptr owns the
    // player, not in the constructor.
    mpv_set_wakeup_callback(handle, &MpvPlayer::wakeup, player.get());
    // Returning null drops the only reference, and the destructor then ends the core.
    if (rendersVideo && !player->startRendering()) return nullptr;
    return player;
}

MpvPlayer::MpvPlayer(Private, mpv_handle* handle, Listener listener) : handle_(handle), listener_(std::move(listener)) {}

MpvPlayer::~MpvPlayer() {
    // libmpv calls both callbacks under locks that these calls take, so none runs once they return.
    mpv_set_wakeup_callback(handle_, nullptr, nullptr);
    if (render_) {
        mpv_render_context_set_update_callback(render_, nullptr, nullptr);
        mpv_render_context_free(render_);
    }
    // Ending the core joins its threads, which may be waiting on a slow source.
    std::thread([handle = handle_] { mpv_terminate_destroy(handle); }).detach();
}

// Asks for libmpv's software renderer, which draws into plain memory and needs no graphics
// context. On failure render_ is null again, so the destructor and renderFrame skip it.
bool MpvPlayer::startRendering() {
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_create(&render_, handle_, params) < 0) {
        render_ = nullptr;
        return false;
    }
    mpv_render_context_set_update_callback(render_, &MpvPlayer::renderUpdate, this);
    return true;
}

// Runs on a thread of libmpv's choosing, where calling back into its client API is not allowed, so
// the work is posted. If the player has gone by the time the task runs, the weak reference yields
// nothing.
void MpvPlayer::wakeup(void* context) {
    auto* self = static_cast<MpvPlayer*>(context);
    if (self->drainQueued_.exchange(true)) return;
    core::RunLoop::main().post([weak = self->weak_from_this()] {
        if (auto player = weak.lock()) player->drainEvents();
    });
}

void MpvPlayer::renderUpdate(void* context) {
    auto* self = static_cast<MpvPlayer*>(context);
    if (self->frameQueued_.exchange(true)) return;
    core::RunLoop::main().post([weak = self->weak_from_this()] {
        auto player = weak.lock();
        if (!player) return;
        // Cleared before the listener is called, so a frame that arrives while the listener is at
        // work queues a new task.
        player->frameQueued_ = false;
        auto keepAlive = player;  // the listener may let the player go
        if (player->listener_.frameReady) player->listener_.frameReady();
    });
}

void MpvPlayer::drainEvents() {
    // Cleared before the queue is read: an event arriving during the drain then posts another one.
    // Clearing it afterwards could lose that signal and leave the event waiting.
    drainQueued_ = false;
    auto keepAlive = shared_from_this();  // a listener may let the player go while events remain
    while (handle_) {
        // A timeout of 0 returns at once, with MPV_EVENT_NONE when the queue is empty. The event
        // and its data stay valid only until the next mpv_wait_event call, so they are used up
        // within this round.
        mpv_event* event = mpv_wait_event(handle_, 0);
        if (event->event_id == MPV_EVENT_NONE) return;
        switch (event->event_id) {
        case MPV_EVENT_FILE_LOADED:
            if (listener_.loaded) listener_.loaded();
            break;
        case MPV_EVENT_PLAYBACK_RESTART:
            if (listener_.playbackRestarted) listener_.playbackRestarted();
            break;
        case MPV_EVENT_PROPERTY_CHANGE: {
            auto* property = static_cast<mpv_event_property*>(event->data);
            if (event->reply_userdata == kPauseProperty && property->format == MPV_FORMAT_FLAG) {
                paused_ = *static_cast<int*>(property->data) != 0;
                if (listener_.pauseChanged) listener_.pauseChanged(paused_);
            }
            break;
        }
        case MPV_EVENT_END_FILE: {
            auto* end = static_cast<mpv_event_end_file*>(event->data);
            // A file replaced by the next load ends too; only a real end is reported.
            if (end->reason == MPV_END_FILE_REASON_REDIRECT) break;
            // Whatever is neither the end of the file nor an error counts as Stopped, including a
            // file cut off by stop() or by another load.
            const EndReason reason = end->reason == MPV_END_FILE_REASON_EOF     ? EndReason::Ended
                                     : end->reason == MPV_END_FILE_REASON_ERROR ? EndReason::Error
                                                                               : EndReason::Stopped;
            if (listener_.ended) listener_.ended(reason);
            break;
        }
        default:
            break;
        }
    }
}

// libmpv finds the end of the argument list by its null entry.
void MpvPlayer::command(std::initializer_list<const char*> words) {
    std::vector<const char*> args(words);
    args.push_back(nullptr);
    mpv_command_async(handle_, 0, args.data());
}

void MpvPlayer::load(const std::string& address, bool paused) {
    // The pause state is sent ahead of the load, so the new file starts out in it.
    setPaused(paused);
    command({"loadfile", address.c_str(), "replace"});
}

void MpvPlayer::setPaused(bool paused) {
    int flag = paused ? 1 : 0;
    // Recorded at once, so isPaused() answers with the requested state before libmpv has handled
    // the request; a later change event overwrites it with what libmpv reports.
    paused_ = paused;
    mpv_set_property_async(handle_, 0, "pause", MPV_FORMAT_FLAG, &flag);
}

void MpvPlayer::setSpeed(double speed) {
    speed_ = speed;
    mpv_set_property_async(handle_, 0, "speed", MPV_FORMAT_DOUBLE, &speed);
}

void MpvPlayer::stop() { command({"stop"}); }

bool MpvPlayer::renderFrame(Frame& frame) {
    // The update call asks libmpv whether a new frame is due. Without one, or while the size is
    // unknown, the caller's frame is left untouched.
    if (!render_ || !(mpv_render_context_update(render_) & MPV_RENDER_UPDATE_FRAME)) return false;
    std::int64_t width = 0, height = 0;
    if (mpv_get_property(handle_, "dwidth", MPV_FORMAT_INT64, &width) < 0 ||
        mpv_get_property(handle_, "dheight", MPV_FORMAT_INT64, &height) < 0 || width <= 0 || height <= 0)
        return false;
    // Scales the longer side down to the limit and never enlarges: 2560 x 1440 gives a factor of
    // 0.5 and 1280 x 720, while 640 x 360 stays as it is. The lower bound of 1 below matters for
    // extreme shapes: 5120 x 2 becomes 1280 x 1, not 1280 x 0.
    const double shrink = std::min(1.0, double(kMaxFrameSide) / double(std::max(width, height)));
    int size[2] = {std::max(1, int(double(width) * shrink)), std::max(1, int(double(height) * shrink))};
    frame.width = size[0];
    frame.height = size[1];
    frame.pixels.resize(std::size_t(size[0]) * std::size_t(size[1]));
    // The stride is in bytes, four for each pixel, with no padding between rows.
    std::size_t stride = std::size_t(size[0]) * 4;
    // "bgr0" is Cairo's ARGB32 byte order on a little-endian machine, with an undefined fourth byte.
    char format[] = "bgr0";
    int block = 0;  // render what is there now, never wait for the frame's display time
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
        {MPV_RENDER_PARAM_SW_SIZE, size},
        {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, frame.pixels.data()},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_render(render_, params) < 0) return false;
    // Fills the undefined fourth byte with full alpha. Opaque pixels are the same premultiplied or
    // not, so the colours need no change.
    for (auto& pixel : frame.pixels) pixel |= 0xFF000000u;
    return true;
}

}  // namespace media::detail
