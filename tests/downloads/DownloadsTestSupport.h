#pragma once

// Real files in a temporary folder for the downloads tests.

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

namespace downloadstest {

namespace fs = std::filesystem;

// A file of `bytes` bytes (its parent folders made first).
inline void writeFile(const fs::path& path, std::size_t bytes = 1) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << std::string(bytes, 'x');
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace downloadstest
