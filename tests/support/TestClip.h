#pragma once

#include <filesystem>

// A short clip made by ffmpeg: a moving test picture of 64 by 48 at 10 frames a second and a tone, in the
// container the name's extension picks (an ".mp3" gets the tone alone). Answers whether ffmpeg made it.
struct TestClip {
    static bool make(const std::filesystem::path& path, double seconds);
};
