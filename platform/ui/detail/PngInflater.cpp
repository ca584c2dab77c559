#include "platform/ui/detail/PngInflater.h"

#include <isa-l/igzip_lib.h>

namespace ui::detail {

PngInflater::PngInflater(PngImageData chunks) : chunks_(chunks), state_(std::make_unique<inflate_state>()) {
    isal_inflate_init(state_.get());
    state_->crc_flag = ISAL_ZLIB;  // the zlib header and trailer, with the Adler-32 checked
}

PngInflater::~PngInflater() = default;

std::size_t PngInflater::bytes() { return sizeof(PngInflater) + sizeof(inflate_state); }

// Input for the next call: what is left of the current chunk, else the next chunk that has data. False when the
// chunks are used up (the inflater may still hold bits of the last one), or one is damaged (then failed_).
bool PngInflater::feed() {
    while (state_->avail_in == 0) {
        const std::optional<std::span<const std::uint8_t>> chunk = chunks_.next();
        if (!chunk) {
            failed_ = failed_ || chunks_.failed();
            return false;
        }
        state_->next_in = const_cast<std::uint8_t*>(chunk->data());
        state_->avail_in = static_cast<std::uint32_t>(chunk->size());
    }
    return true;
}

bool PngInflater::read(std::uint8_t* out, std::size_t size) {
    state_->next_out = out;
    state_->avail_out = static_cast<std::uint32_t>(size);
    while (!failed_ && state_->avail_out > 0) {
        if (state_->block_state == ISAL_BLOCK_FINISH) {
            failed_ = true;  // the stream ended before the rows did
            break;
        }
        const bool more = feed();
        const std::uint32_t before = state_->avail_out;
        if (failed_ || isal_inflate(state_.get()) != ISAL_DECOMP_OK || (!more && state_->avail_out == before))
            failed_ = true;
    }
    return !failed_;
}

bool PngInflater::endsHere() {
    // Anything more it would inflate is image data past the last row.
    std::uint8_t spare[16];
    while (!failed_ && state_->block_state != ISAL_BLOCK_FINISH) {
        state_->next_out = spare;
        state_->avail_out = sizeof spare;
        const bool more = feed();
        if (failed_ || isal_inflate(state_.get()) != ISAL_DECOMP_OK || state_->avail_out != sizeof spare ||
            (!more && state_->block_state != ISAL_BLOCK_FINISH))
            failed_ = true;
    }
    // The rest of the run is not inflated, but its chunks must be whole.
    while (!failed_ && chunks_.next()) {
    }
    return !failed_ && !chunks_.failed();
}

}  // namespace ui::detail
