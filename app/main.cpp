#include <cstdio>
#include <cstring>

namespace {

const char* const usage =
    "Usage: tovix [OPTION]...\n"
    "Browse a remote video catalogue, watch videos and keep downloaded copies.\n"
    "\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("tovix %s\n", TOVIX_VERSION);
            return 0;
        }
        std::fprintf(stderr, "tovix: unknown option '%s'\nTry 'tovix --help' for more information.\n", argv[i]);
        return 2;
    }
    std::fputs(usage, stdout);
    return 0;
}
