/*
 * Runs a private nginx process to time uploads and downloads against. The constructor picks a
 * port, writes a configuration that names it, spawns nginx and returns only once a connection to
 * that port succeeds, so a caller can send requests straight away. A failed spawn or ten seconds
 * without an answer ends the whole program. The destructor stops the process and waits for its
 * end.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

extern char** environ;

namespace bench {

// nginx in the foreground on 127.0.0.1, serving `www` with sendfile and taking PUT bodies into files under
// `www/upload/` (its body-to-file path), with everything it writes kept in `folder`. Stopped when it goes.
class NginxPeer {
public:
    NginxPeer(const std::filesystem::path& folder, const std::filesystem::path& www) {
        port_ = freePort();
        std::filesystem::create_directories(folder / "body");
        std::filesystem::create_directories(www / "upload");
        const std::string f = folder.string();
        // The unnamed stream closes at the end of this statement, so the configuration is written
        // out before nginx starts. With daemon and master process off, the spawned process is
        // itself the server, so pid_ is the one to signal. A body size of 0 turns off nginx's
        // limit, which would otherwise refuse a large upload.
        std::ofstream(folder / "nginx.conf")
            << "daemon off; master_process off; worker_processes 1;\n"
            << "error_log " << f << "/error.log; pid " << f << "/nginx.pid;\n"
            << "events { worker_connections 64; }\n"
            << "http {\n access_log off; sendfile on; tcp_nopush on;\n"
            << " client_body_temp_path " << f << "/body; proxy_temp_path " << f << "/body;\n"
            << " fastcgi_temp_path " << f << "/body; uwsgi_temp_path " << f << "/body; scgi_temp_path " << f << "/body;\n"
            << " server {\n  listen 127.0.0.1:" << port_ << ";\n  root " << www.string() << ";\n"
            << "  location /upload/ { dav_methods PUT; client_max_body_size 0; client_body_buffer_size 128k; }\n"
            << " }\n}\n";
        const std::string conf = (folder / "nginx.conf").string();
        const std::string prefix = f + "/";
        // These pointers borrow from prefix and conf, which must outlive the spawn call.
        const char* argv[] = {"nginx", "-p", prefix.c_str(), "-c", conf.c_str(), nullptr};
        if (posix_spawn(&pid_, "/usr/sbin/nginx", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            std::fprintf(stderr, "nginx could not be started\n");
            std::exit(1);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!accepts()) {
            if (std::chrono::steady_clock::now() > deadline) {
                std::fprintf(stderr, "nginx did not answer on port %d\n", port_);
                std::exit(1);
            }
            std::this_thread::yield();
        }
    }
    ~NginxPeer() {
        ::kill(pid_, SIGTERM);
        // Reaping the child leaves no zombie, and its files and port are released before the
        // destructor returns.
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    // A copy would signal and reap the same process a second time.
    NginxPeer(const NginxPeer&) = delete;
    NginxPeer& operator=(const NginxPeer&) = delete;

    int port() const { return port_; }

    // A port of 127.0.0.1 that was free a moment ago.
    static int freePort() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0, so bind takes an unused one, which getsockname then writes back into
        // address.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(fd);
        return ntohs(address.sin_port);
    }

private:
    bool accepts() const {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return ok;
    }

    pid_t pid_ = 0;
    int port_ = 0;
};

}  // namespace bench
