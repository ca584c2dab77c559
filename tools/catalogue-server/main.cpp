#include <cstdio>

int main() {
    std::puts("tovix-catalogue-server: not built yet");
    return 0;
}
