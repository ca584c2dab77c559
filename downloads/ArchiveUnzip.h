#pragma once

#include <filesystem>

// The downloads screen's "Unzip": the whole archive into the folder, the call returning only once it has
// gone through (true) or stopped at an entry it cannot take (false). Meanwhile the main run loop goes on:
// the archive inflates on threads of its own while this call runs the loop, so its timers fire, transfers
// move and the window draws; only the user's touches and keys are ignored until it ends, so the screen
// stays as it was for them, as a call that blocked it would leave it. A stop of the loop asked for meanwhile
// (the window closed) is kept for the loop that runs the program.
class ArchiveUnzip {
public:
    static bool unzipFileAtPath(const std::filesystem::path& archive, const std::filesystem::path& destination);
};
