/*
 * Checks which files count as videos, what saving a video or an image leaves in the album, and how
 * the writer underneath claims a file name. The fixture makes sample media with ffmpeg; saves
 * answer through a completion, so the tests turn the main run loop until a flag or value is set.
 * The AlbumFile tests call the writer directly, giving it one callback that proposes names and one
 * that writes to an open descriptor, and work in folders of their own without the run loop.
 */
#include "platform/media/PhotoLibrary.h"
#include "platform/media/VideoProbe.h"
#include "platform/media/detail/AlbumFile.h"
#include "platform/ui/Image.h"

#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using media::PhotoLibrary;
using media::VideoProbe;
namespace fs = std::filesystem;

namespace {

// Reads raw bytes, so results can be compared with the source exactly. A file that cannot be
// opened gives an empty string and no error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Small media of every kind a downloads folder may hold, made by ffmpeg.
class Media : public ::testing::Test {
protected:
    TemporaryFolder folder{"photo-library"};

    // An ASSERT here ends the set-up and skips the test body, so a missing ffmpeg shows as that
    // and not as odd probe results. Paths are in single quotes for the shell, and -nostdin keeps
    // ffmpeg from reading the test's input.
    void SetUp() override {
        const std::string dir = folder.path().string();
        const std::string ffmpeg = "ffmpeg -nostdin -v error -y ";
        ASSERT_EQ(std::system((ffmpeg + "-f lavfi -i testsrc=size=64x48:rate=10 -t 1 -pix_fmt yuv420p '" + dir +
                               "/clip.mp4'").c_str()), 0);
        ASSERT_EQ(std::system((ffmpeg + "-f lavfi -i sine=frequency=440 -t 1 '" + dir + "/tone.m4a'").c_str()), 0);
        ASSERT_EQ(std::system((ffmpeg + "-f lavfi -i testsrc=size=64x48 -frames:v 1 '" + dir + "/still.png'").c_str()), 0);
        // The still is attached as cover art, so this audio file does contain a picture stream. It
        // separates a check for real video from one that looks for such a stream alone.
        ASSERT_EQ(std::system((ffmpeg + "-i '" + dir + "/tone.m4a' -i '" + dir + "/still.png' -map 0 -map 1 -c copy " +
                               "-disposition:v attached_pic '" + dir + "/cover.m4a'").c_str()), 0);
        std::ofstream(folder / "notes.txt") << "just some text\n";
        // The list names a real clip, so a probe that followed the entry would find a video
        // although the file itself is text.
        std::ofstream(folder / "list.m3u") << (folder / "clip.mp4").string() << "\n";
        std::string clip = readFile(folder / "clip.mp4");
        // Keeps the first half of the bytes. ffmpeg writes the index of an mp4 at the end by
        // default, so the name and the beginning look right but the frames cannot be found.
        std::ofstream(folder / "cut.mp4", std::ios::binary) << clip.substr(0, clip.size() / 2);
    }

    // Saves and waits for the completion on the main run loop.
    std::optional<std::string> save(const fs::path& path) {
        bool done = false;
        std::optional<std::string> error;
        // The callback writes to locals of this function, and the wait below keeps them in scope
        // until it has run. An empty error means that the save succeeded.
        PhotoLibrary::saveVideoAtPathToSavedPhotosAlbum(path.string(), [&](const std::string& given, const auto& e) {
            EXPECT_EQ(given, path.string());
            error = e;
            done = true;
        });
        EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return done; }, 20));
        return error;
    }
};

}  // namespace

TEST_F(Media, OnlyAFileThatDecodesAsAVideoIsOne) {
    const std::map<std::string, bool> cases = {
        {"clip.mp4", true},   {"tone.m4a", false}, {"cover.m4a", false}, {"still.png", false},
        {"notes.txt", false}, {"list.m3u", false}, {"cut.mp4", false},   {"missing.mp4", false},
        {"", false},  // the folder itself
    };
    for (const auto& [name, video] : cases) {
        // The probe answers with a reason, so no reason means a video: clip.mp4 gives none and
        // matches true, while tone.m4a has to give one to match false.
        auto why = VideoProbe::whyNotVideo(folder / name);
        EXPECT_EQ(!why.has_value(), video) << name << ": " << why.value_or("a video");
    }
}

// The same clip is saved twice on purpose. The first takes "clip.mp4", the second finds that name
// used and becomes "clip 2.mp4".
TEST_F(Media, AVideoIsCopiedIntoTheAlbumUnderAFreeNameAndNothingElseIs) {
    const fs::path album = PhotoLibrary::savedPhotosAlbum();
    EXPECT_EQ(album, core::Sandbox::home() / "Media" / "DCIM");
    EXPECT_EQ(save(folder / "clip.mp4"), std::nullopt);
    EXPECT_EQ(save(folder / "clip.mp4"), std::nullopt);
    for (const char* name : {"tone.m4a", "notes.txt", "still.png"}) EXPECT_NE(save(folder / name), std::nullopt) << name;

    std::map<std::string, std::string> saved;
    // The whole album is read, names and bytes, so the comparison also fails if a refused file
    // left something behind.
    for (auto& entry : fs::directory_iterator(album)) saved[entry.path().filename().string()] = readFile(entry.path());
    const std::string clip = readFile(folder / "clip.mp4");
    EXPECT_EQ(saved, (std::map<std::string, std::string>{{"clip.mp4", clip}, {"clip 2.mp4", clip}}));
    EXPECT_TRUE(fs::exists(folder / "clip.mp4"));  // the original stays
}

TEST_F(Media, TheCompletionReachesItsTargetOnlyWhileItLives) {
    struct Target {
        std::vector<std::string> calls;
        void didFinishSavingWithError(const std::string& path, const std::optional<std::string>& error, void* context) {
            // Each call becomes one line of text. Comparing the context with this shows that the
            // pointer given at the save came through unchanged.
            calls.push_back(fs::path(path).filename().string() + (error ? " failed" : " saved") +
                            (context == this ? " with context" : ""));
        }
    };
    auto target = std::make_shared<Target>();
    bool gone = false;
    PhotoLibrary::saveVideoAtPathToSavedPhotosAlbum((folder / "notes.txt").string(), target,
                                                    &Target::didFinishSavingWithError, target.get());
    EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return !target->calls.empty(); }, 20));
    EXPECT_EQ(target->calls, std::vector<std::string>{"notes.txt failed with context"});

    auto dropped = std::make_shared<Target>();
    PhotoLibrary::saveVideoAtPathToSavedPhotosAlbum((folder / "clip.mp4").string(), dropped,
                                                    &Target::didFinishSavingWithError, nullptr);
    // The last owner goes before the run loop is turned again, so the answer to this save finds
    // its target gone.
    dropped.reset();
    // A dropped target can report nothing, so a second save with a plain callback gives the loop
    // something to wait for. The flag tells of this save and not of the target.
    PhotoLibrary::saveVideoAtPathToSavedPhotosAlbum((folder / "clip.mp4").string(), [&](auto&, auto&) { gone = true; });
    EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return gone; }, 20));
}

namespace {

// Hidden names are included, since a directory iterator skips just "." and "..". That lets a
// comparison catch leftover working files too.
std::map<std::string, std::string> albumFiles(const fs::path& album) {
    std::map<std::string, std::string> files;
    for (auto& entry : fs::directory_iterator(album)) files[entry.path().filename().string()] = readFile(entry.path());
    return files;
}

// A partial write counts as a failure. The size is cast to the signed type so that an error result
// of -1 is compared as a negative number.
bool writeText(int fd, const std::string& text) { return ::write(fd, text.data(), text.size()) == ssize_t(text.size()); }

}  // namespace

// Both ways of writing have to keep the same promises, so the whole sequence runs once for each in
// a fresh folder.
TEST(AlbumFile, AFileAppearsOnlyWholeUnderAFreeNameAndAFailedOneLeavesNothing) {
    for (auto add : {&media::detail::addToAlbum, &media::detail::addToAlbumThroughHiddenName}) {
        TemporaryFolder folder{"album"};
        const fs::path album = folder / "DCIM";
        auto name = [&](int n) { return album / ("IMG_" + std::to_string(n) + ".PNG"); };
        fs::create_directories(album);
        // Number 2 is taken beforehand. The first save gets 1, and a later one has to skip to 3
        // and leave this content alone.
        std::ofstream(name(2)) << "taken before";

        EXPECT_EQ(add(album, name, [&](int fd) { return writeText(fd, "first"); }), std::nullopt);
        // While a file is being written, the album shows no name of it but a hidden one.
        EXPECT_EQ(add(album, name,
                      [&](int fd) {
                          const bool written = writeText(fd, "half");
                          std::set<std::string> shown;
                          for (auto& [file, text] : albumFiles(album))
                              if (file[0] != '.') shown.insert(file);
                          EXPECT_EQ(shown, (std::set<std::string>{"IMG_1.PNG", "IMG_2.PNG"}));
                          // The bytes are written but the callback reports failure whatever the
                          // result, which stands for a write that breaks off half way.
                          return written && false;
                      }),
                  "The file cannot be written");
        // The failed save before this one used up no number, so "third" lands in IMG_3 and the
        // exact listing shows no trace of "half".
        EXPECT_EQ(add(album, name, [&](int fd) { return writeText(fd, "third"); }), std::nullopt);
        EXPECT_EQ(albumFiles(album), (std::map<std::string, std::string>{
                                         {"IMG_1.PNG", "first"}, {"IMG_2.PNG", "taken before"}, {"IMG_3.PNG", "third"}}));
    }
}

// Eight threads ask for names from the same sequence at once. The album folder is not made
// beforehand here, so creating it is part of what they race for.
TEST(AlbumFile, SavesAtOnceNeverShareOrReplaceAName) {
    TemporaryFolder folder{"album"};
    const fs::path album = folder / "DCIM";
    auto name = [&](int n) { return album / ("clip " + std::to_string(n) + ".mp4"); };
    std::vector<std::thread> savers;
    for (int i = 0; i < 8; ++i)
        savers.emplace_back([&, i] {
            EXPECT_EQ(media::detail::addToAlbum(album, name, [&](int fd) { return writeText(fd, std::to_string(i)); }),
                      std::nullopt);
        });
    // All threads are joined before the album is read, and before the locals they use by reference
    // go out of scope.
    for (auto& saver : savers) saver.join();
    std::set<std::string> contents;
    for (auto& [file, text] : albumFiles(album)) contents.insert(text);
    // Every thread wrote its own number, so eight different contents need eight files; one save
    // replacing another would lose a number.
    EXPECT_EQ(contents, (std::set<std::string>{"0", "1", "2", "3", "4", "5", "6", "7"}));
}

TEST_F(Media, AnImageIsSavedAsANumberedPngThatDecodesToIt) {
    // Three pixels by two, in ARGB. The two that are not opaque have no colour, so a conversion to
    // premultiplied alpha and back cannot change them and exact equality is fair.
    const std::vector<std::uint32_t> pixels = {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0x80000000u, 0xffffffffu, 0u};
    auto image = ui::Image::fromPixels(pixels.data(), 3, 2, 3 * 4);
    auto save = [&] {
        // The outer optional tells whether an answer came, the inner one holds the error. A
        // successful save is therefore an outer value with an empty inside, which differs from no
        // answer at all.
        std::optional<std::optional<std::string>> answer;
        PhotoLibrary::writeImageToSavedPhotosAlbum(image, [&](const auto& error) { answer = error; });
        EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return answer.has_value(); }, 20));
        return answer.value_or("no answer");
    };
    EXPECT_EQ(save(), std::nullopt);
    EXPECT_EQ(save(), std::nullopt);
    const fs::path album = PhotoLibrary::savedPhotosAlbum();
    EXPECT_EQ(fs::exists(album / "IMG_1.PNG") + fs::exists(album / "IMG_2.PNG"), 2);
    auto saved = ui::Image::fromFile(album / "IMG_2.PNG");
    ASSERT_TRUE(saved);
    // Rows lie one after another, so the pixel at x 1, y 1 is compared with entry 1 * 3 + 1 = 4.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(saved->pixel(x, y), pixels[std::size_t(y * 3 + x)]) << x << "," << y;
}
