/*
 * Runs a real server on a thread of its own and logs what it asks of its handlers, so that a test
 * can check both the bytes a client gets and the order of the hook calls behind them. The fixture
 * owns one Script, and the factory passes that same Script to each handler it makes; handlers
 * write to its log while the test reads it. A test fills in the script, calls start(), talks
 * through a RawClient and then reads events().
 */
#pragma once

#include "tests/server/RawClient.h"

#include "platform/server/Handler.h"
#include "platform/server/ServerThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace servertest {

// Waits, without sleeping, until the condition (watching the server's thread) holds or the bound passes.
inline bool eventually(const std::function<bool()>& condition, std::chrono::steady_clock::duration bound = kBound) {
    // The condition is tried before the clock is read, so one that already holds succeeds even
    // with a bound of zero.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// What the tests' handlers do, shared by the handler of every connection: answers by path, and a
// log of every hook call in order.
struct Script {
    using Answer = std::function<std::optional<server::Response>(const server::Request&)>;

    // The mutex covers the log alone. Handlers read these settings without a lock, so set them
    // before start() or while the server is stopped.
    std::map<std::string, Answer> answers;  // by path; any other path answers 200 "ok"
    std::set<std::string> methods{"GET", "HEAD", "POST"};
    std::uint64_t bodyLimit = 1024 * 1024;
    server::Handler::EmptyAnswers emptyAnswers = server::Handler::EmptyAnswers::Sent;

    // Hands out a copy made under the lock, so a test can walk through it while the server's
    // thread goes on recording.
    std::vector<std::string> events() const {
        std::lock_guard lock(mutex);
        return log;
    }
    void clear() {
        std::lock_guard lock(mutex);
        log.clear();
    }
    void record(std::string event) {
        std::lock_guard lock(mutex);
        log.push_back(std::move(event));
    }

private:
    mutable std::mutex mutex;
    std::vector<std::string> log;
};

class ScriptedHandler final : public server::Handler {
public:
    explicit ScriptedHandler(std::shared_ptr<Script> script) : script_(std::move(script)) {}

    bool supportsMethod(std::string_view method, std::string_view path) override {
        script_->record("supports " + std::string(method) + " " + std::string(path));
        return script_->methods.count(std::string(method)) > 0;
    }
    std::uint64_t bodyLimit() const override { return script_->bodyLimit; }
    void prepareForBody(const server::Request& request) override {
        script_->record("body " + std::to_string(request.bodyLength));
    }
    void processBodyPiece(std::string_view piece) override {
        script_->record("piece " + std::to_string(piece.size()));
        body_ += piece;
    }
    std::optional<server::Response> respond(const server::Request& request) override {
        script_->record("respond " + request.method + " " + request.target);
        // The body is taken out before any return or throw below, so a later request on the same
        // handler doesn't echo these bytes. The clear() is needed because a moved-from string may
        // still hold something.
        std::string body = std::move(body_);
        body_.clear();
        auto answer = script_->answers.find(std::string(request.path()));
        if (answer != script_->answers.end()) return answer->second(request);
        if (request.method == "POST") return server::Response::text(200, body);  // echoes what came
        return server::Response::text(200, "ok");
    }
    EmptyAnswers emptyAnswers() const override { return script_->emptyAnswers; }

private:
    std::shared_ptr<Script> script_;
    std::string body_;
};

// A server on a thread of its own with a ScriptedHandler; cases set the script, then start().
class ServerTest : public ::testing::Test {
protected:
    void start(server::Limits limits = {}) {
        server::Server::Options options;
        options.limits = limits;
        options.name = "test-server";
        server = std::make_unique<server::ServerThread>(
            [script = script] { return std::make_shared<ScriptedHandler>(script); }, options);
        server->start();
        ASSERT_NE(server->port(), 0);
    }
    void TearDown() override {
        // Null when a test never called start().
        if (server) server->stop();
    }
    std::uint16_t port() const { return server->port(); }

    std::shared_ptr<Script> script = std::make_shared<Script>();
    // Declared after the script, so it is destroyed first.
    std::unique_ptr<server::ServerThread> server;
};

}  // namespace servertest
