/*
 * Runs real downloads against two local servers, nginx for ordinary behaviour and one that can
 * cut, stall or change its answers. The download helpers give a request a temporary file where
 * bytes gather and a destination it moves to when complete; after a cut, that file and the
 * ".validator" beside it let the next run ask for the rest. Log notes the callbacks, and the tests
 * turn the main run loop until it says that the request has ended. The request queue, background
 * tasks and entered credentials outlast a single request, so later steps in a test depend on
 * earlier ones having been ended or forgotten.
 */
#include "tests/support/FaultyMediaServer.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TemporaryFolder.h"

#include "platform/core/BackgroundTasks.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HttpAuthentication.h"
#include "platform/net/HttpProgressDelegate.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpRequestDelegate.h"
#include "platform/net/RequestQueue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using net::HttpErrorKind;
using net::HttpRequest;
namespace fs = std::filesystem;

namespace {

// Limits each single wait and not a whole test. A wait that succeeds returns as soon as its
// condition holds.
constexpr core::TimeInterval kBound = 20.0;

// A missing file reads as an empty string, so tests that care about absence ask the file system
// instead.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what was there. The unnamed stream closes with the statement, so the bytes are on disk
// when the next line runs.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Everything a download told, in order, as text: "head 206", "size 123", "progress", "finished",
// "failed 4". Progress calls are many and coalesced, so they are counted apart and only the last is kept.
class Log : public net::HttpRequestDelegate, public net::HttpProgressDelegate {
public:
    // Holds the head, finished and failed entries. Sizes and progress go to fields of their own,
    // so exact comparisons of this list do not depend on how often progress was reported.
    std::vector<std::string> events;
    // Changes to the expected total and not totals themselves, so an entry can be negative when an
    // earlier estimate is taken back.
    std::vector<std::int64_t> sizes;
    // Starts below zero to tell "nothing reported yet" from a reported 0, and keeps
    // runUntilReceived waiting in the meantime.
    float lastProgress = -1;
    int progressCalls = 0;
    bool offMainThread = false;
    // Set by success and failure alike, so waiting on it cannot hang on the outcome; tests look at
    // the events or the error afterwards.
    bool ended = false;
    // Runs inside requestFinished, after "finished" is logged, so what it does to the request is
    // recorded behind that entry.
    std::function<void(HttpRequest&)> onFinished;

    void requestReceivedResponseHeaders(HttpRequest&, const net::HttpHeaders&) override {
        note();
        events.push_back("head");
    }
    void requestFinished(HttpRequest& request) override {
        note();
        events.push_back("finished");
        ended = true;
        if (onFinished) onFinished(request);
    }
    void requestFailed(HttpRequest& request) override {
        note();
        // The code is 0 when the request fails without an error attached, which keeps that case
        // visible in the text.
        events.push_back("failed " + std::to_string(request.error() ? request.error()->code() : 0));
        ended = true;
    }
    void setProgress(float progress) override {
        note();
        lastProgress = progress;
        ++progressCalls;
    }
    void incrementDownloadSizeBy(HttpRequest&, std::int64_t bytes) override {
        note();
        sizes.push_back(bytes);
    }

private:
    // The flag is only ever or-ed, so one call on another thread is remembered whatever comes
    // after.
    void note() { offMainThread |= std::this_thread::get_id() != mainThread_; }
    // Taken when the object is built, so a Log has to be made on the main thread for the
    // comparison to mean anything.
    std::thread::id mainThread_ = std::this_thread::get_id();
};

class DownloadRequestTest : public ::testing::Test {
protected:
    // Sets everything up before the start and returns at once; the caller turns the run loop. A
    // name of its own keeps downloads that run side by side out of each other's files.
    std::shared_ptr<HttpRequest> download(const std::string& url, const std::shared_ptr<Log>& log,
                                          const std::string& name = "file.bin") {
        auto request = HttpRequest::create(url);
        request->setDelegate(log);
        request->setDownloadProgressDelegate(log);
        request->setTemporaryFileDownloadPath((temporary / name).string());
        request->setDownloadDestinationPath((destination / name).string());
        request->setAllowResumeForFileDownloads(true);
        request->startAsynchronous();
        return request;
    }

    // Bytes are written as they come, in large pieces: what has come shows in the progress first.
    bool runUntilReceived(const Log& log, std::int64_t bytes) {
        // Progress is a fraction held in a float, so multiplying it by the length can land
        // slightly under the true count. The 1 taken off allows for that: waiting for 50000
        // accepts 49999.
        return core::RunLoop::main().runUntil(
            [&] { return double(log.lastProgress) * double(FaultyMediaServer::kLength) >= double(bytes) - 1; }, kBound);
    }

    bool runUntilEnded(const Log& log) {
        return core::RunLoop::main().runUntil([&] { return log.ended; }, kBound);
    }

    // A download of the faulty server's file run to its end; the log it leaves.
    std::shared_ptr<Log> runDownload(const std::string& url, core::TimeInterval timeOut = 60) {
        auto log = std::make_shared<Log>();
        auto request = HttpRequest::create(url);
        request->setDelegate(log);
        request->setDownloadProgressDelegate(log);
        request->setTimeOutSeconds(timeOut);
        request->setTemporaryFileDownloadPath(temporaryFile().string());
        request->setDownloadDestinationPath(destinationFile().string());
        request->setAllowResumeForFileDownloads(true);
        request->startAsynchronous();
        EXPECT_TRUE(runUntilEnded(*log));
        // Kept so that tests can inspect the error, status and headers after the log is returned.
        // The next run replaces it.
        last = request;
        return log;
    }

    // Must match the default name in download(), since tests that start a request there look for
    // its bytes here.
    fs::path temporaryFile() const { return temporary / "file.bin"; }
    fs::path destinationFile() const { return destination / "file.bin"; }
    // Gives -1 when the file does not exist, which tells it from an empty one of size 0. The
    // error_code form keeps a missing file from throwing.
    std::int64_t held() const {
        std::error_code error;
        const auto size = fs::file_size(temporaryFile(), error);
        return error ? -1 : std::int64_t(size);
    }

    TemporaryFolder folder{"tovix-download"};
    // Both folders are just paths at this point. Tests that plant a file create the folder first,
    // while the others leave that to the request. They are built from the member above, so it has
    // to stay declared before them.
    fs::path temporary = folder / "tmp";
    fs::path destination = folder / "Documents";
    std::shared_ptr<HttpRequest> last;
};

class NginxDownloadTest : public DownloadRequestTest {
protected:
    void SetUp() override {
        fs::create_directories(media.path() / "sub");
        // A fixed seed gives the same bytes on every run, so a failure can be repeated.
        std::mt19937 random(7);
        // 2097155 bytes: three more than two mebibytes, so the end does not fall on a round block
        // boundary.
        payload.resize(2 * 1024 * 1024 + 3);
        // There are 64 possible values, so a byte carries 6 bits of information and gzip can save
        // about a quarter.
        for (char& c : payload) c = static_cast<char>(random() % 64 + 'A');  // compresses, for gzip
        writeFile(media / "file.bin", payload);
    }
    TemporaryFolder media{"tovix-media"};
    std::string payload;
    // Built in place on the media folder, before SetUp fills that folder. Members are destroyed in
    // reverse, so the server goes before the folder it serves.
    std::optional<NginxServer> nginx{std::in_place, media.path()};
};

TEST_F(NginxDownloadTest, AWholeDownloadLandsAtItsDestinationAndTellsItsProgressOnTheMainThread) {
    struct Case { std::string path; std::optional<HttpErrorKind> failure; };
    const Case cases[] = {
        {"/file.bin", std::nullopt},
        {"/gzip/file.bin", std::nullopt},  // inflated on the way
        {"/redirect/5/file.bin", std::nullopt},
        {"/redirect/6/file.bin", HttpErrorKind::Other},  // one redirect too many
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Both folders are removed, so every case starts without them and no file of the previous
        // case can pass for a new result.
        fs::remove_all(folder.path() / "Documents");
        fs::remove_all(folder.path() / "tmp");
        auto log = std::make_shared<Log>();
        auto request = download(nginx->url(c.path), log);
        ASSERT_TRUE(runUntilEnded(*log));
        EXPECT_FALSE(log->offMainThread);
        // The limit lies between the last two cases: five redirects are followed, a sixth fails
        // the request and leaves nothing at the destination.
        if (c.failure) {
            ASSERT_TRUE(request->error());
            EXPECT_EQ(request->error()->kind, *c.failure);
            EXPECT_FALSE(fs::exists(destinationFile()));
            continue;
        }
        // gtest evaluates the message only if the check fails, so the error is not dereferenced
        // while it is empty.
        EXPECT_FALSE(request->error()) << request->error()->description;
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings of two megabytes
        // on failure.
        EXPECT_TRUE(readFile(destinationFile()) == payload) << "not the file that was served";
        // Success leaves neither the temporary file nor its validator, so a later download of the
        // same name has nothing to resume from.
        EXPECT_FALSE(fs::exists(temporaryFile()));
        EXPECT_FALSE(fs::exists(temporaryFile().string() + ".validator"));
        // Exactly two events, even after five redirects: the answers on the way are not reported
        // as heads.
        ASSERT_EQ(log->events.size(), 2u);
        EXPECT_EQ(log->events[0], "head");
        EXPECT_EQ(log->events[1], "finished");
        EXPECT_GT(log->progressCalls, 0);
        // nginx compresses without announcing a length: the size is then 1 and the fraction no fraction.
        if (!c.path.starts_with("/gzip")) {
            EXPECT_FLOAT_EQ(log->lastProgress, 1.0f);
        }
        EXPECT_TRUE(request->url().ends_with(c.path.starts_with("/gzip") ? "/gzip/file.bin" : "/file.bin"));
        EXPECT_TRUE(request->responseData().empty()) << "a download's body stays out of memory";
    }
}

TEST_F(NginxDownloadTest, AFinishedDownloadReplacesAFileOrAFolderAtItsDestination) {
    for (bool folderInTheWay : {false, true}) {
        SCOPED_TRACE(folderInTheWay ? "folder" : "file");
        fs::create_directories(destination);
        // The second pass finds the file that the first one downloaded, and it has to go before a
        // folder can be made under that name.
        fs::remove_all(destinationFile());
        if (folderInTheWay) {
            // The folder has content, so it takes more than a plain rename to put a file in its
            // place.
            fs::create_directories(destinationFile() / "inner");
        } else {
            writeFile(destinationFile(), "older and longer than nothing");
        }
        auto log = std::make_shared<Log>();
        // The returned request is dropped on purpose; a started download runs to its end without
        // the caller holding it.
        download(nginx->url("/file.bin"), log);
        ASSERT_TRUE(runUntilEnded(*log));
        EXPECT_TRUE(readFile(destinationFile()) == payload) << "not the file that was served";
    }
}

TEST_F(NginxDownloadTest, AResumeAsksForTheRestWithoutOfferingCompressionAndAppendsIt) {
    // Half the file in place, with the validator of the answer that began it, as a cut download leaves it.
    auto first = runDownload(nginx->url("/file.bin"));
    const std::string etagOfFile = last->responseHeaders().value("ETag");
    ASSERT_FALSE(etagOfFile.empty());
    fs::create_directories(temporary);
    // The finished file goes back to the temporary place and is cut to 1048577 of its 2097155
    // bytes, which also leaves the destination empty for the next run.
    fs::rename(destinationFile(), temporaryFile());
    fs::resize_file(temporaryFile(), payload.size() / 2);
    writeFile(temporaryFile().string() + ".validator", etagOfFile + "\n");

    // The gzip address would compress if asked to. Compressed bytes could not be appended to plain
    // ones, so the answer has to be a 206 without a content encoding.
    auto log = runDownload(nginx->url("/gzip/file.bin"));
    EXPECT_EQ(last->responseStatusCode(), 206);
    EXPECT_FALSE(last->responseHeaders().contains("Content-Encoding"));
    EXPECT_TRUE(readFile(destinationFile()) == payload) << "not the file that was served";
    // One entry with the full size: 1048577 bytes held plus the 1048578 still to come make
    // 2097155, so nothing has to be corrected.
    EXPECT_EQ(log->sizes, (std::vector<std::int64_t>{std::int64_t(payload.size())}));
    EXPECT_FLOAT_EQ(log->lastProgress, 1.0f);

    // A validator that no longer matches: nginx sends the whole file, which replaces the old bytes.
    fs::create_directories(temporary);
    writeFile(temporaryFile(), std::string(1000, '#'));
    writeFile(temporaryFile().string() + ".validator", "\"not-the-file\"\n");
    log = runDownload(nginx->url("/file.bin"));
    EXPECT_EQ(last->responseStatusCode(), 200);
    EXPECT_TRUE(readFile(destinationFile()) == payload) << "not the file that was served";
    // The total first counts the 1000 planted bytes on top of the whole file, 2098155, then takes
    // them back when the answer turns out to be a fresh start.
    EXPECT_EQ(log->sizes, (std::vector<std::int64_t>{std::int64_t(payload.size()) + 1000, -1000}));
}

TEST_F(NginxDownloadTest, AServerAskingForCredentialsGetsWhatTheUserEnteredOrFailsWhenDeclined) {
    // The presenter stands in for the login sheet: it notes every challenge and hands out the
    // prepared answers in order. With none left it passes an empty value, which means declined.
    std::vector<net::AuthenticationChallenge> asked;
    std::vector<std::optional<net::HttpCredentials>> answers;
    net::HttpAuthentication::setPresenter([&](const net::AuthenticationChallenge& challenge,
                                              net::HttpAuthentication::Answer answer) {
        asked.push_back(challenge);
        auto given = answers.empty() ? std::nullopt : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        // The answer is copied into the posted task, because the presenter has returned by the
        // time that task runs.
        core::RunLoop::main().post([answer, given] { answer(given); });  // the user answers later
    });
    const auto start = [&](const std::shared_ptr<Log>& log, const std::string& name) {
        auto request = HttpRequest::create(nginx->url("/auth/file.bin"));
        request->setDelegate(log);
        request->setTemporaryFileDownloadPath((temporary / name).string());
        request->setDownloadDestinationPath((destination / name).string());
        request->setShouldPresentAuthenticationDialog(true);
        request->setUseKeychainPersistence(true);
        request->startAsynchronous();
        return request;
    };

    // A wrong password is asked again; the right one lands the file, and no 401 page is part of it.
    answers = {net::HttpCredentials{"user", "wrong", ""}, net::HttpCredentials{"user", "secret", ""}};
    auto log = std::make_shared<Log>();
    auto request = start(log, "a.bin");
    ASSERT_TRUE(runUntilEnded(*log));
    EXPECT_FALSE(request->error());
    EXPECT_TRUE(readFile(destination / "a.bin") == payload) << "not the file that was served";
    // Two challenges for two prepared answers: the refused password led to a second question and
    // not to a failure.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].host, "127.0.0.1");
    EXPECT_EQ(asked[0].realm, "Media");
    EXPECT_EQ(asked[0].scheme, net::AuthenticationChallenge::Scheme::Basic);
    EXPECT_FALSE(asked[0].secure);

    // What was entered is kept for the run: the next download asks no one.
    auto again = std::make_shared<Log>();
    start(again, "b.bin");
    ASSERT_TRUE(runUntilEnded(*again));
    EXPECT_EQ(again->events.back(), "finished");
    EXPECT_EQ(asked.size(), 2u);

    // Declined: the request fails with the authentication code and nothing lands.
    net::HttpAuthentication::forget(asked[0]);
    auto declined = std::make_shared<Log>();
    start(declined, "c.bin");
    ASSERT_TRUE(runUntilEnded(*declined));
    EXPECT_EQ(declined->events.back(), "failed 3");
    EXPECT_FALSE(fs::exists(destination / "c.bin"));

    // Cancelled while the user is asked: cancelled, its place freed, and the sheet's late answer changes nothing.
    std::optional<net::HttpAuthentication::Answer> pending;
    // This presenter keeps the answer and does not call it, which holds the request in the state
    // of waiting for the user.
    net::HttpAuthentication::setPresenter(
        [&](const net::AuthenticationChallenge&, net::HttpAuthentication::Answer answer) { pending = answer; });
    auto cancelled = std::make_shared<Log>();
    auto asking = start(cancelled, "d.bin");
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return pending.has_value(); }, kBound));
    asking->cancel();
    ASSERT_TRUE(runUntilEnded(*cancelled));
    // No head comes before the failure, so the 401 that led to the question is not passed on to
    // the delegate.
    EXPECT_EQ(cancelled->events, (std::vector<std::string>{"failed 4"}));
    EXPECT_TRUE(asking->isCancelled());
    // A request waiting for the user counts as running, so the cancel has to give its place back
    // even though the question is still open.
    EXPECT_EQ(net::RequestQueue::shared().running(), 0u);
    (*pending)(net::HttpCredentials{"user", "secret", ""});
    // Gives the late answer a chance to take effect before the checks, which would otherwise pass
    // too early to mean anything.
    core::RunLoop::main().runPending();
    EXPECT_EQ(cancelled->events, (std::vector<std::string>{"failed 4"}));
    EXPECT_FALSE(fs::exists(destination / "d.bin"));
}

// The login sheet is not requested here, so a 401 counts as a completed download: no error, and
// the body goes to the destination like any other.
TEST_F(NginxDownloadTest, WithoutTheLoginSheetARequestForCredentialsIsTheAnswer) {
    auto log = std::make_shared<Log>();
    auto request = download(nginx->url("/auth/file.bin"), log);
    ASSERT_TRUE(runUntilEnded(*log));
    EXPECT_FALSE(request->error());
    EXPECT_EQ(request->responseStatusCode(), 401);
    EXPECT_NE(readFile(destinationFile()).find("401"), std::string::npos) << "the error page is saved as the file";
}

class FaultyDownloadTest : public DownloadRequestTest {
protected:
    // gtest builds a new fixture for each test, so faults set on the server do not carry over.
    // Setting cutAt or stallAt to -1 turns that fault off.
    FaultyMediaServer server;
};

TEST_F(FaultyDownloadTest, CutsAtManyOffsetsWithRetriesEndInTheSameBytes) {
    const std::int64_t length = FaultyMediaServer::kLength;
    // The offsets rise, because each run resumes where the one before was cut and has to get
    // further. They lie on and beside a mebibyte and at both ends of the file.
    const std::int64_t cuts[] = {1, 4095, 65536, (1 << 20) - 1, 1 << 20, (1 << 20) + 1, 2 * (1 << 20) + 12345,
                                 length - 1};
    std::int64_t previous = 0;
    for (std::int64_t cut : cuts) {
        SCOPED_TRACE(cut);
        server.cutAt = cut;
        auto log = runDownload(server.url());
        ASSERT_TRUE(last->error());
        EXPECT_EQ(last->error()->kind, HttpErrorKind::ConnectionFailure);
        EXPECT_FALSE(last->isCancelled());
        // The cut is a position in the file and not in the answer: the second run holds 1 byte,
        // asks for the rest and stops with 4095.
        EXPECT_EQ(held(), cut) << "every byte that came is kept";
        // The first run holds nothing and sends no range. The second asks for "bytes=1-", and the
        // validator goes along so that a changed file is not joined to old bytes.
        EXPECT_EQ(server.lastRange(), previous ? "bytes=" + std::to_string(previous) + "-" : "");
        EXPECT_EQ(server.lastIfRange(), previous ? "\"v1\"" : "");
        EXPECT_EQ(log->sizes, (std::vector<std::int64_t>{length}));
        previous = cut;
    }
    // The last run needs a single byte, as the cut before it came at the length less one. All nine
    // pieces then have to equal the original.
    server.cutAt = -1;
    auto log = runDownload(server.url());
    EXPECT_FALSE(last->error());
    EXPECT_EQ(last->responseStatusCode(), 206);
    EXPECT_TRUE(readFile(destinationFile()) == server.content()) << "the pieces do not make the file";
    EXPECT_FALSE(fs::exists(temporaryFile()));
}

TEST_F(FaultyDownloadTest, AnAnswerThatIsNotTheRestStartsTheFileAgain) {
    struct Case { const char* name; std::function<void()> fault; int status; };
    const Case cases[] = {
        {"ranges ignored", [&] { server.ignoreRanges = true; }, 200},
        {"file changed", [&] { server.version = 2; }, 200},
        {"no length", [&] { server.unsized = true; }, 200},
    };
    const std::int64_t length = FaultyMediaServer::kLength;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one server, so what the previous case changed is put back before the
        // next partial file is made.
        server.ignoreRanges = false;
        server.unsized = false;
        server.version = 1;
        server.cutAt = 100000;
        runDownload(server.url());
        ASSERT_EQ(held(), 100000);
        server.cutAt = -1;
        // The fault starts after the cut download, so the 100000 bytes held come from an ordinary
        // first version and the next answer does not fit them.
        c.fault();
        auto log = runDownload(server.url());
        EXPECT_FALSE(last->error());
        EXPECT_EQ(last->responseStatusCode(), c.status);
        EXPECT_TRUE(readFile(destinationFile()) == server.content()) << "old bytes were glued to the new answer";
        // The total first counts the bytes held, then drops back to the answer's own length (1 when unknown).
        const std::int64_t answer = server.unsized ? 1 : length;
        // With a known length the entries are length + 100000 and then -100000; without one they
        // are 100001 and -100000, which leaves a total of 1.
        EXPECT_EQ(log->sizes, (std::vector<std::int64_t>{answer + 100000, -100000}));
    }
}

// A range that starts at the very end asks for nothing the server has, hence the 416. Together
// with a matching validator it means the file is already complete, so it counts as success.
TEST_F(FaultyDownloadTest, ATemporaryFileHoldingTheWholeFileIsMovedIntoPlace) {
    fs::create_directories(temporary);
    writeFile(temporaryFile(), server.content());
    writeFile(temporaryFile().string() + ".validator", "\"v1\"\n");
    auto log = runDownload(server.url());
    EXPECT_FALSE(last->error());
    EXPECT_EQ(last->responseStatusCode(), 416);
    EXPECT_TRUE(readFile(destinationFile()) == server.content());
    EXPECT_FLOAT_EQ(log->lastProgress, 1.0f);
}

TEST_F(FaultyDownloadTest, SilenceForTheTimeOutFailsWithCodeTwoAndKeepsWhatCame) {
    // The server goes quiet after 70000 bytes but keeps the connection, so the 0.3 second time-out
    // ends the request and not a closed socket.
    server.stallAt = 70000;
    auto log = runDownload(server.url(), 0.3);
    ASSERT_TRUE(last->error());
    EXPECT_EQ(last->error()->code(), 2);
    EXPECT_EQ(held(), 70000);
    EXPECT_EQ(log->events.back(), "failed 2");
}

TEST_F(FaultyDownloadTest, CancelFailsWithCodeFourLaterAndKeepsTheTemporaryFile) {
    // The stall keeps the download from finishing, so the cancel surely meets a running transfer
    // with a known number of bytes.
    server.stallAt = 50000;
    auto log = std::make_shared<Log>();
    auto request = download(server.url(), log);
    ASSERT_TRUE(runUntilReceived(*log, 50000));
    request->cancel();
    EXPECT_FALSE(log->ended) << "a cancel takes effect on the client's thread, later";
    ASSERT_TRUE(runUntilEnded(*log));
    EXPECT_EQ(log->events.back(), "failed 4");
    EXPECT_TRUE(request->isCancelled());
    // Progress can run ahead of the file, but once the request has ended all 50000 bytes are on
    // disk, ready for a resume.
    EXPECT_EQ(held(), 50000);

    // Ended requests stay as they are.
    request->cancel();
    // Neither a second cancel nor another error replaces the first outcome. The loop is turned
    // once more so that a wrongly queued callback would show.
    request->failWithError(net::HttpError::timedOut());
    core::RunLoop::main().runPending();
    EXPECT_EQ(log->events.back(), "failed 4");
    EXPECT_EQ(request->error()->code(), 4);
}

TEST_F(FaultyDownloadTest, RemovingTheTemporaryFileOfARunningDownloadLeavesNothingBehind) {
    server.stallAt = 50000;
    auto log = std::make_shared<Log>();
    auto request = download(server.url(), log);
    ASSERT_TRUE(runUntilReceived(*log, 50000));
    request->cancel();
    // Called while the cancel is still on its way, so the removal has to hold even if the client
    // touches the file after it. The checks wait for the end for that reason.
    request->removeTemporaryDownloadFile();
    ASSERT_TRUE(runUntilEnded(*log));
    EXPECT_EQ(held(), -1);
    EXPECT_FALSE(fs::exists(temporaryFile().string() + ".validator"));

    server.stallAt = -1;
    runDownload(server.url());
    EXPECT_EQ(server.lastRange(), "") << "the next download starts from the beginning";
}

TEST_F(FaultyDownloadTest, AtMostFourRunAtOnceAndTheOthersWaitTheirTurn) {
    // No body bytes are sent, so the requests that get a place keep it until they are cancelled.
    server.stallAt = 0;
    std::vector<std::shared_ptr<Log>> logs;
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (int i = 0; i < 6; ++i) {
        logs.push_back(std::make_shared<Log>());
        requests.push_back(download(server.url(), logs.back(), "file" + std::to_string(i)));
    }
    // Counts requests that have reached the server. Six were started, so four running leaves two
    // waiting.
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return server.requests() == 4; }, kBound));
    EXPECT_EQ(net::RequestQueue::shared().running(), 4u);
    EXPECT_EQ(net::RequestQueue::shared().waiting(), 2u);

    // A waiting one cancelled fails later, as a running one would, and takes no place.
    requests[5]->cancel();
    EXPECT_FALSE(logs[5]->ended);
    ASSERT_TRUE(runUntilEnded(*logs[5]));
    // The lone entry shows that this request got no answer: it was cancelled in the queue without
    // reaching the server.
    EXPECT_EQ(logs[5]->events, (std::vector<std::string>{"failed 4"}));
    EXPECT_TRUE(requests[5]->isCancelled());

    server.stallAt = -1;
    // Frees one place, which goes to number 4. The stall was turned off first, so that one can
    // finish.
    requests[0]->cancel();
    ASSERT_TRUE(runUntilEnded(*logs[4]));
    EXPECT_EQ(logs[4]->events.back(), "finished");
    // The first four and number 4 make five; number 5 was cancelled while waiting and is not among
    // them.
    EXPECT_EQ(server.requests(), 5);
    // These three began under the stall and would not end by themselves. They are ended here so
    // that the shared queue is empty again.
    for (int i = 1; i < 4; ++i) requests[i]->cancel();
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(runUntilEnded(*logs[i]));
    EXPECT_EQ(net::RequestQueue::shared().running(), 0u);
}

TEST_F(FaultyDownloadTest, FailingFromOutsideTellsAtOnceAndOnlyOnce) {
    // From the completion call, as the completeness check does: the failure call runs inside it.
    auto log = std::make_shared<Log>();
    log->onFinished = [&](HttpRequest& request) {
        // The failure callback runs before this call returns, which is why "failed 2" comes ahead
        // of the next entry in the expected list.
        request.failWithError(net::HttpError::timedOut());
        log->events.push_back("after failWithError");
        request.failWithError(net::HttpError::cancelled());  // has an error: ignored
    };
    download(server.url(), log);
    ASSERT_TRUE(runUntilEnded(*log));
    EXPECT_EQ(log->events, (std::vector<std::string>{"head", "finished", "failed 2", "after failWithError"}));

    // A running one stops and tells nothing more.
    server.stallAt = 1000;
    auto running = std::make_shared<Log>();
    auto request = download(server.url(), running, "other.bin");
    // Waits for the head, so the request is known to be in the middle of its answer when it is
    // failed.
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return !running->events.empty(); }, kBound));
    request->failWithError(net::HttpError{HttpErrorKind::Other, "from outside"});
    // Checked without turning the run loop, so the failure has to be reported within the call. An
    // error of the kind Other has code 6.
    EXPECT_EQ(running->events.back(), "failed 6");
    // Once the test's own pointer is gone, expiry shows that the client has let go as well. After
    // that no callback can follow, so the final list of events is complete.
    std::weak_ptr<HttpRequest> watched = request;
    request.reset();
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return watched.expired(); }, kBound));
    EXPECT_EQ(running->events, (std::vector<std::string>{"head", "failed 6"}));
    EXPECT_EQ(net::RequestQueue::shared().running(), 0u);
}

// Two downloads run side by side and one asks to continue in the background. It alone takes a
// background task, so the count is 1 and expiry cancels that request but not the other.
TEST_F(FaultyDownloadTest, TheEndOfTheBackgroundAllowanceCancelsTheDownloadsThatAskedToGoOn) {
    server.stallAt = 1000;
    auto keeps = std::make_shared<Log>(), other = std::make_shared<Log>();
    auto request = HttpRequest::create(server.url());
    request->setDelegate(keeps);
    request->setDownloadDestinationPath(destinationFile().string());
    request->setShouldContinueWhenAppEntersBackground(true);
    request->startAsynchronous();
    auto plain = download(server.url(), other, "plain.bin");
    EXPECT_EQ(core::BackgroundTasks::count(), 1u);
    core::BackgroundTasks::expireAll();
    ASSERT_TRUE(runUntilEnded(*keeps));
    EXPECT_TRUE(request->isCancelled());
    EXPECT_FALSE(other->ended);
    plain->cancel();
    ASSERT_TRUE(runUntilEnded(*other));
    // Ending the request gives its task back, so the allowance is not held once nothing needs it.
    EXPECT_EQ(core::BackgroundTasks::count(), 0u);
}

}  // namespace
