// tovix-catalogue-server: the demo and test catalogue on 127.0.0.1, until SIGINT or SIGTERM.
#include "tools/catalogue-server/CatalogueServer.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

namespace {

constexpr const char* kUsage = R"(Usage: tovix-catalogue-server [--port N] [--seed N] [SWITCH VALUE]...

Serves the Tovix demo catalogue on 127.0.0.1 and prints "listening on 127.0.0.1:PORT".
  --port N          the port to listen on (default 8088, where tovix looks by default);
                    0 takes a free one
  --seed N          the seed of the generated catalogue (default 20120704)

Switches that make answers fail, also settable while running through
http://127.0.0.1:PORT/__control?NAME=VALUE (NAME with "_" for "-"):
  --config MODE     normal, html404, binary, missing, myint-text, myint, empty, array, no-answer
  --config-key KEY  the entry "missing" leaves out (KestruneId, OrvanAppsMobClixID, myInt)
  --config-value V  the text of "myint-text" (57), the number of "myint" (50)
  --feed FAULT      the paged feeds: normal, 500, 201, array
  --feed-delay MS   milliseconds before each paged feed answer
  --feed-total N    the "total" the paged feeds state
  --cats FAULT      the category list: normal, 500, 201, array
  --cats-delay MS   milliseconds before each category list answer
The request log: http://127.0.0.1:PORT/__control/log ("?clear" empties it).
)";

// Exit status 2 marks a bad command line, while a failure to listen gives 1. The text goes through
// "%s", so a percent sign in it is not read as a format.
int usageError(const std::string& message) {
    std::fprintf(stderr, "tovix-catalogue-server: %s\n%s", message.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    long port = 8088;
    std::uint64_t seed = catalogue_server::Catalogue::kDefaultSeed;
    catalogue_server::Switches::Settings settings;
    for (int i = 1; i < argc; ++i) {
        std::string_view flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Options other than help take a value, so one that stands last, such as a lone "--port",
        // is refused.
        if (!flag.starts_with("--") || i + 1 >= argc) return usageError("unknown or incomplete option: " + std::string(flag));
        // Steps past the value, so the loop's own increment lands on the next option.
        std::string value = argv[++i];
        if (flag == "--port") {
            char* end = nullptr;
            port = std::strtol(value.c_str(), &end, 10);
            // The end pointer must reach the terminator, which refuses "80x"; the empty text needs
            // its own test, as there the pointer is at the terminator too. The range check makes
            // the later cast to 16 bits lossless.
            if (value.empty() || *end || port < 0 || port > 65535) return usageError("not a port: " + value);
        } else if (flag == "--seed") {
            char* end = nullptr;
            seed = std::strtoull(value.c_str(), &end, 10);
            if (value.empty() || *end) return usageError("not a seed: " + value);
        } else {
            // Turns "--feed-delay" into "feed_delay", the spelling the control address uses.
            std::string name(flag.substr(2));
            for (char& c : name)
                if (c == '-') c = '_';
            // Names and values are not judged here; they are collected until the server exists,
            // and apply reports what it rejects.
            settings.emplace_back(name, value);
        }
    }

    // Blocked before the server's thread starts, so that only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads inherit the signal mask of the thread that creates them, so this has to come before
    // the server is built and started. It is also what sigwait requires.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    catalogue_server::CatalogueServer server(seed);
    // Applied before listening starts, so the first request already meets the chosen switches.
    if (auto error = server.switches().apply(settings)) return usageError(*error);
    try {
        server.start(static_cast<std::uint16_t>(port));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tovix-catalogue-server: cannot listen on 127.0.0.1:%ld: %s\n", port, error.what());
        return 1;
    }
    // Asks the server for its port, because with "--port 0" the number is known only after it has
    // started.
    std::printf("listening on 127.0.0.1:%u\n", static_cast<unsigned>(server.port()));
    // Output to a pipe is buffered in full, so without the flush a program waiting for this line
    // would not see it.
    std::fflush(stdout);

    int received = 0;
    // The main thread sleeps here until a stop signal arrives, then stops the server in normal
    // code, free of the limits of a signal handler.
    sigwait(&stopSignals, &received);
    server.stop();
    return 0;
}
