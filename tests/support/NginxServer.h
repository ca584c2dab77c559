#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// nginx as a real media server, in the foreground on 127.0.0.1 and a free port, serving the files of `root`
// from a configuration written into a folder of its own; the destructor stops it and waits for it. Header only,
// so that benchmarks use the same server as the tests.
//   /PATH            the file, with byte ranges, ETag and Last-Modified (If-Range honoured)
//   /gzip/PATH       the same, compressed when the client offers gzip
//   /named/PATH      with "Content-Disposition: attachment; filename=\"suggested.bin\""
//   /redirect/N/PATH N redirects (302) before the file, N up to 9
//   /auth/PATH       asks for Basic credentials "user" / "secret"
class NginxServer {
public:
    explicit NginxServer(const std::filesystem::path& root) {
        char pattern[] = "/tmp/tovix-nginx-XXXXXX";
        if (!::mkdtemp(pattern)) throw std::runtime_error("no folder for nginx");
        prefix_ = pattern;
        port_ = freePort();
        const std::string p = prefix_.string();
        std::ofstream(prefix_ / "htpasswd") << "user:{PLAIN}secret\n";
        std::ofstream conf(prefix_ / "nginx.conf");
        // Run by root, the workers would become "nobody" and find the test's private folders closed to them.
        if (::geteuid() == 0) conf << "user root;\n";
        conf << "worker_processes 1;\ndaemon off;\nmaster_process on;\npid " << p << "/nginx.pid;\n"
             << "error_log " << p << "/error.log warn;\nevents { worker_connections 256; }\n"
             << "http {\n  access_log off;\n  default_type application/octet-stream;\n  sendfile on;\n"
             << "  client_body_temp_path " << p << "/body;\n  proxy_temp_path " << p << "/proxy;\n"
             << "  fastcgi_temp_path " << p << "/fastcgi;\n  uwsgi_temp_path " << p << "/uwsgi;\n"
             << "  scgi_temp_path " << p << "/scgi;\n"
             << "  server {\n    listen 127.0.0.1:" << port_ << ";\n    root " << root.string() << ";\n"
             << "    location /gzip/ { alias " << root.string() << "/; gzip on; gzip_types *; gzip_min_length 0; }\n"
             << "    location /named/ { alias " << root.string() << "/;"
             << " add_header Content-Disposition 'attachment; filename=\"suggested.bin\"'; }\n"
             << "    location /auth/ { alias " << root.string() << "/; auth_basic \"Media\";"
             << " auth_basic_user_file " << p << "/htpasswd; }\n"
             << "    location ~ ^/redirect/([1-9])/(.*)$ { set $rest $2; set $n $1;"
             << " if ($n = 1) { return 302 /$rest; }"
             << " if ($n = 2) { return 302 /redirect/1/$rest; } if ($n = 3) { return 302 /redirect/2/$rest; }"
             << " if ($n = 4) { return 302 /redirect/3/$rest; } if ($n = 5) { return 302 /redirect/4/$rest; }"
             << " if ($n = 6) { return 302 /redirect/5/$rest; } if ($n = 7) { return 302 /redirect/6/$rest; }"
             << " if ($n = 8) { return 302 /redirect/7/$rest; } return 302 /redirect/8/$rest; }\n"
             << "  }\n}\n";
        conf.close();
        const std::string confPath = (prefix_ / "nginx.conf").string();
        const char* argv[] = {"nginx", "-p", p.c_str(), "-c", confPath.c_str(), nullptr};
        if (posix_spawnp(&pid_, "nginx", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            throw std::runtime_error("nginx could not be started");
        if (!waitUntilListening()) {
            stop();
            throw std::runtime_error("nginx did not start listening; see " + p + "/error.log");
        }
    }
    ~NginxServer() { stop(); }
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    unsigned short port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    static unsigned short freePort() {
        boost::asio::io_context io;
        boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
        return probe.local_endpoint().port();
    }

    bool waitUntilListening() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            boost::asio::io_context io;
            boost::asio::ip::tcp::socket socket(io);
            boost::system::error_code error;
            socket.connect({boost::asio::ip::make_address("127.0.0.1"), port_}, error);
            if (!error) return true;
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));  // nginx is a separate process
        }
        return false;
    }

    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = 0;
        }
        std::error_code ignored;
        std::filesystem::remove_all(prefix_, ignored);
    }

    std::filesystem::path prefix_;
    unsigned short port_ = 0;
    pid_t pid_ = 0;
};
