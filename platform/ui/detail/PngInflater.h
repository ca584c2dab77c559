#pragma once

#include "platform/ui/detail/PngImageData.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct inflate_state;

namespace ui::detail {

// The zlib stream of a PNG's image data, spread over its IDAT chunks, inflated a piece at a time into buffers of
// the caller's: no output is ever held here, so what a stream inflates to costs only what the caller asks for.
// The stream's own check (Adler-32) is verified at its end, and the CRC of every chunk of the run.
class PngInflater {
public:
    // The chunks' bytes must outlive the inflater.
    explicit PngInflater(PngImageData chunks);
    ~PngInflater();
    PngInflater(const PngInflater&) = delete;
    PngInflater& operator=(const PngInflater&) = delete;

    // The memory an inflater holds.
    static std::size_t bytes();

    // Exactly `size` more bytes of the stream into `out`; false when it is broken or ends first.
    bool read(std::uint8_t* out, std::size_t size);
    // True when the stream ends right here, its check is right, and so are the CRCs of the chunks after it. What
    // those chunks hold is not read.
    bool endsHere();

private:
    bool feed();

    PngImageData chunks_;
    std::unique_ptr<inflate_state> state_;
    bool failed_ = false;
};

}  // namespace ui::detail
