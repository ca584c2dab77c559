#pragma once

#include <utility>  // before Asio with g++ 12 and C++20

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// Pages for web view tests on 127.0.0.1 and a free port, on a thread of its own: each test puts the
// answers it needs at their targets ("/a.html", "/find?q=x"; a target without a query also answers its
// queries) and reads back what was asked. Anything not put answers 404. The destructor stops it.
class PageServer {
public:
    struct Answer {
        Answer() = default;
        Answer(int status, std::string contentType, std::string body, std::string headers = {})
            : status(status), contentType(std::move(contentType)), body(std::move(body)), headers(std::move(headers)) {}
        // Never answered: the connection stays open until the client leaves.
        static Answer held() {
            Answer answer;
            answer.hold = true;
            return answer;
        }

        int status = 200;
        std::string contentType = "text/html";
        std::string body;
        std::string headers;  // extra header lines, each ending in "\r\n"
        bool hold = false;
    };

    PageServer();
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    std::string url(std::string_view target) const;
    // An address on 127.0.0.1 where nothing listens.
    static std::string closedUrl();

    void put(const std::string& target, Answer answer);
    void putHtml(const std::string& target, std::string html) { put(target, {200, "text/html", std::move(html)}); }
    void putRedirect(const std::string& target, const std::string& location, int status = 302) {
        put(target, {status, "text/plain", "moved", "Location: " + location + "\r\n"});
    }

    // Targets asked for so far, in order.
    std::vector<std::string> requests() const;
    int requestCount(const std::string& target) const;

private:
    friend struct PageServerSession;
    Answer answerFor(const std::string& target);

    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    unsigned short port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::vector<std::string> requests_;
    std::thread thread_;
};
