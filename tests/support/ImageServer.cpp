/*
 * Answers requests from maps that the test fills while the server runs. One mutex guards the
 * answers, the gates and the counts, since the handler and the test use them from different
 * threads. A held path has a gate, which the handler attaches to the response instead of waiting
 * itself, so the mutex is free again when release() needs it to find and open the gate.
 */
#include "tests/support/ImageServer.h"

#include "platform/server/Gate.h"
#include "platform/server/Handler.h"

// Answers as the test set them up; a held path's answers wait at the path's gate.
class ImageServerHandler final : public server::Handler {
public:
    explicit ImageServerHandler(ImageServer& images) : images_(images) {}

    std::optional<server::Response> respond(const server::Request& request) override {
        const std::string& path = request.target;
        std::lock_guard lock(images_.mutex_);
        ++images_.requests_[path];
        // Stays in place for a path without an answer. Such a path can be held as well, and its
        // 404 then waits at the gate.
        server::Response response = server::Response::make(404, "text/plain", "none");
        if (auto found = images_.answers_.find(path); found != images_.answers_.end()) {
            const ImageServer::Answer& answer = found->second;
            // The answer is copied when the request comes in, so a later serve() does not change
            // one that is already waiting.
            response = server::Response::make(static_cast<unsigned>(answer.status), answer.contentType,
                                              std::string(answer.body.begin(), answer.body.end()));
            response.extraHeaderLines = answer.headers;
            if (answer.hangUp) response.delivery = server::Response::Delivery::HangUp;
        }
        // The response shares ownership of the gate, which therefore outlives its removal from
        // held_ in release().
        if (auto held = images_.held_.find(path); held != images_.held_.end()) response.gate = held->second;
        return response;
    }

private:
    ImageServer& images_;
};

namespace {

// A screen full of thumbnails asks for all of them at once, each on a connection of its own.
server::Server::Options manyConnections() {
    server::Server::Options options;
    options.limits.connections = 1024;
    return options;
}

}  // namespace

ImageServer::ImageServer()
    : server_([this] { return std::make_shared<ImageServerHandler>(*this); }, manyConnections()) {
    server_.start();
}

// Stopped while the maps and the mutex that the handlers use still exist.
ImageServer::~ImageServer() { server_.stop(); }

std::string ImageServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(server_.port()) + std::string(path);
}

void ImageServer::serve(const std::string& path, Answer answer) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(answer);
}

void ImageServer::hold(const std::string& path) {
    std::lock_guard lock(mutex_);
    // A second hold() keeps the gate that is there. A new one in its place would strand the
    // answers waiting at the old gate, which release() could no longer reach.
    held_.try_emplace(path, std::make_shared<server::Gate>());
}

void ImageServer::release(const std::string& path) {
    std::shared_ptr<server::Gate> gate;
    {
        std::lock_guard lock(mutex_);
        auto held = held_.find(path);
        if (held == held_.end()) return;
        // The gate leaves the map under the lock, so later requests find none and are answered at
        // once; it is opened after the lock is given up.
        gate = std::move(held->second);
        held_.erase(held);
    }
    gate->open();
}

int ImageServer::requestsFor(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto found = requests_.find(path);
    return found == requests_.end() ? 0 : found->second;
}

int ImageServer::heldRequests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto held = held_.find(path);
    // A request is counted by requestsFor() before its answer reaches the gate, so this number can
    // lag behind that one.
    return held == held_.end() ? 0 : static_cast<int>(held->second->waiting());
}
