// Photo items: what each form holds, loads and gives up, with loads on threads of their own reporting on the
// main thread.

#include "PhotoTestSupport.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/Image.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace phototest;

namespace {

// One delegate collects the reports of every photo in a test, so its log grows until a test clears
// it.
class KYPhotoTest : public ::testing::Test {
protected:
    TemporaryFolder folder{"photos"};
    core::RunLoop& loop = core::RunLoop::main();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();

    // Runs the main loop until `count` reports have arrived and the load's thread has let go of the photo.
    void waitForReports(std::size_t count, const KYPhoto& photo) {
        // Both conditions matter: the report can arrive while the photo still counts as working,
        // and a request made then would be dropped. The count covers the whole log, so a second
        // load waits for 2. A failed assertion leaves only this helper, not the calling test.
        ASSERT_TRUE(loop.runUntil([&] { return delegate->log.size() >= count && !photo.workingInBackground(); }, 10));
    }
};

TEST_F(KYPhotoTest, AnItemMadeFromAnImageHoldsItForGoodAndStillReportsThroughAThread) {
    auto image = ui::Image::fromData(testimages::solidPng(8, 6, 1, 2, 3, 255));
    auto photo = KYPhoto::photoWithImage(image);
    EXPECT_TRUE(photo->isImageAvailable());
    // An item without a file could not get its image back, so releasing it changes nothing.
    photo->releasePhoto();
    EXPECT_EQ(photo->image(), image) << "nothing to load it from again";

    photo->obtainImageInBackgroundAndNotify(delegate);
    EXPECT_TRUE(photo->workingInBackground());
    // Holds even if the thread has already finished, because the main loop has not run since the
    // request.
    EXPECT_TRUE(delegate->log.empty()) << "reports come through the main loop";
    waitForReports(1, *photo);
    EXPECT_EQ(delegate->log, std::vector<std::string>{"finished image"});
}

TEST_F(KYPhotoTest, AFileItemLoadsOnRequestDropsItsImageAndLoadsItAgain) {
    auto photo = KYPhoto::photoWithFilePath(writePng(folder / "a.png", 40, 30));
    EXPECT_FALSE(photo->isImageAvailable()) << "starts empty";
    photo->obtainImageInBackgroundAndNotify(delegate);
    photo->obtainImageInBackgroundAndNotify(delegate);  // dropped: one is under way
    waitForReports(1, *photo);
    // Gives a second, unwanted report the chance to arrive before the log is compared.
    loop.runPending();
    EXPECT_EQ(delegate->log, std::vector<std::string>{"finished a.png"}) << "one thread, one report";
    ASSERT_TRUE(photo->isImageAvailable());
    EXPECT_EQ(photo->image()->size(), ui::Size(40, 30));
    EXPECT_EQ(photo->image()->scale(), 1);

    photo->releasePhoto();
    EXPECT_FALSE(photo->isImageAvailable());
    // The file changed meanwhile: the next load reads it again.
    writePng(folder / "a.png", 20, 10);
    photo->obtainImageInBackgroundAndNotify(delegate);
    waitForReports(2, *photo);
    ASSERT_TRUE(photo->isImageAvailable());
    // The new size proves that the file was read again and that the first 40 x 30 image was not
    // kept.
    EXPECT_EQ(photo->image()->size(), ui::Size(20, 10));
}

TEST_F(KYPhotoTest, WhatIsNoImageFailsAndEveryLaterRequestTriesAgain) {
    std::filesystem::create_directory(folder / "folder.jpg");
    writeFile(folder / "text.jpg", {'n', 'o', ' ', 'i', 'm', 'a', 'g', 'e'});
    testimages::Bytes cut = testimages::solidJpeg(64, 64, 10, 20, 30);
    // Half of a valid JPEG starts like a picture and ends too soon, which must count as a failure
    // and not as a partial image.
    cut.resize(cut.size() / 2);
    writeFile(folder / "cut.jpg", cut);
    writeFile(folder / "empty.png", {});
    for (const char* name : {"folder.jpg", "missing.png", "text.jpg", "cut.jpg", "empty.png"}) {
        SCOPED_TRACE(name);
        // The delegate is shared by all the names, so the counts below hold only if each one
        // starts with an empty log.
        delegate->log.clear();
        auto photo = KYPhoto::photoWithFilePath(folder / name);
        photo->obtainImageInBackgroundAndNotify(delegate);
        waitForReports(1, *photo);
        EXPECT_EQ(delegate->log, std::vector<std::string>{std::string("failed ") + name});
        EXPECT_FALSE(photo->isImageAvailable());
        photo->obtainImageInBackgroundAndNotify(delegate);
        waitForReports(2, *photo);
        EXPECT_EQ(delegate->log.size(), 2u) << "no failure is remembered";
    }
    // And once the file is there, the same item loads it.
    auto photo = KYPhoto::photoWithFilePath(folder / "later.png");
    // This call loads on the spot and answers with the image or null, without delegate or main
    // loop.
    EXPECT_EQ(photo->obtainImage(), nullptr);
    writePng(folder / "later.png", 3, 3);
    EXPECT_NE(photo->obtainImage(), nullptr);
}

TEST_F(KYPhotoTest, GreyAndCmykJpegsLoadAsWellAsRgbOnes) {
    const int w = 32, h = 24;
    // The buffers hold one, four and three bytes for each pixel: 768, 3072 and 2304 bytes for 32 x
    // 24.
    testimages::Bytes grey(std::size_t(w * h), 128), cmyk(std::size_t(w * h * 4), 60), rgb(std::size_t(w * h * 3), 90);
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 TurboJPEG allocates the output itself, so it must be freed
    // with tjFree, after the bytes have been copied into the file. The pitch of 0 means rows
    // without padding.
    ASSERT_EQ(tjCompress2(tj, grey.data(), w, 0, h, TJPF_GRAY, &out, &size, TJSAMP_GRAY, 90, 0), 0);
    writeFile(folder / "grey.jpg", testimages::Bytes(out, out + size));
    tjFree(out);
    tjDestroy(tj);
    writeFile(folder / "cmyk.jpg", testimages::encodeJpeg(w, h, cmyk, true));
    writeFile(folder / "rgb.jpg", testimages::encodeJpeg(w, h, rgb));
    for (const char* name : {"grey.jpg", "cmyk.jpg", "rgb.jpg"}) {
        SCOPED_TRACE(name);
        auto photo = KYPhoto::photoWithFilePath(folder / name);
        auto image = photo->obtainImage();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), ui::Size(w, h));
        // The same object and not merely an equal picture: the photo keeps what obtainImage
        // answered.
        EXPECT_EQ(photo->image(), image) << "held until released";
    }
}

TEST_F(KYPhotoTest, APhotoLargerThanTheDecodeBoxKeepsItsSizeInPointsAtFewerPixels) {
    // The item is made before its file exists, which works because nothing is read until the image
    // is asked for.
    auto photo = KYPhoto::photoWithFilePath(folder / "wide.png");
    writeFile(folder / "wide.png", testimages::largeSolidPng(8000, 6000, 255, 255, 255, 255));
    auto image = photo->obtainImage();
    ASSERT_TRUE(image);
    // Size in points is pixels divided by scale, so fewer pixels with a scale below 1 still give
    // about 8000 x 6000. The tolerance of 2 allows for rounding to whole pixels.
    EXPECT_NEAR(image->size().width, 8000, 2);
    EXPECT_NEAR(image->size().height, 6000, 2);
    // Height is the shorter side of this 4:3 picture. It is cut from 6000 to the box's side, so
    // the width stays about a third larger than the box.
    EXPECT_NEAR(image->pixelHeight(), KYPhoto::kMaxDecodedSide, 1) << "its shorter side just covers the box";
    EXPECT_LT(image->scale(), 1);
}

}  // namespace
