#pragma once

#include "platform/server/Forward.h"
#include "platform/server/ServerThread.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// An HTTP/1.1 server on 127.0.0.1 and a free port, on a thread of its own, answering each path as the test
// set it up. Answers to a held path wait until the test releases it, so a test decides the order in which
// answers arrive without sleeping. The destructor stops it.
class ImageServer {
public:
    struct Answer {
        int status = 200;
        std::string contentType = "image/png";
        std::vector<std::uint8_t> body;
        bool hangUp = false;  // close the connection without answering
        std::string headers{};  // more header lines, each ending in "\r\n"
    };

    ImageServer();
    ~ImageServer();
    ImageServer(const ImageServer&) = delete;
    ImageServer& operator=(const ImageServer&) = delete;

    std::string url(std::string_view path) const;

    // Any thread. A path not set up answers 404.
    void serve(const std::string& path, Answer answer);
    void hold(const std::string& path);
    // Sends every held answer of the path, and answers later requests at once.
    void release(const std::string& path);

    int requestsFor(const std::string& path) const;
    // Requests waiting for a release of the path.
    int heldRequests(const std::string& path) const;

private:
    friend class ImageServerHandler;

    mutable std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::map<std::string, std::shared_ptr<server::Gate>> held_;
    std::map<std::string, int> requests_;

    server::ServerThread server_;
};
