// Uploads from real clients (curl, Python's requests, headless Chromium submitting a form from a page of its
// own) end byte-identical in the downloads folder, and what they fetch is what is stored.
#include "tests/sharing/SharingFixture.h"

#include <cstdlib>

namespace sharingtest {
namespace {

constexpr std::size_t kUploadBytes = 3 << 20;  // past the writer's queue, so the connection is held back

std::string shellWord(const std::string& text) { return "'" + text + "'"; }

// The bytes the page below makes: b[i] = (7 i + (i >> 8)) mod 256.
std::string pageBytes(std::size_t count) {
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((7 * i + (i >> 8)) & 255);
    return bytes;
}

class SharingClientsTest : public SharingTest {
protected:
    int run(const std::string& command) {
        return whileServing([&] { return std::system((command + " >/dev/null 2>&1").c_str()); });
    }
    std::string url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    TemporaryFolder scratch;
};

TEST_F(SharingClientsTest, CurlUploadsAndFetchesByteForByte) {
    const std::string content = randomBytes(kUploadBytes, 11);
    write(scratch / "from curl.bin", content);
    ASSERT_EQ(run("curl -sf -F " + shellWord("file=@" + (scratch / "from curl.bin").string()) + " " + url()), 0);
    EXPECT_TRUE(read(root / "from curl.bin") == content);
    ASSERT_EQ(run("curl -sf -o " + shellWord((scratch / "back.bin").string()) + " " + url("/from%20curl.bin")), 0);
    EXPECT_TRUE(read(scratch / "back.bin") == content);
}

TEST_F(SharingClientsTest, PythonRequestsUploadsByteForByte) {
    const std::string content = randomBytes(kUploadBytes, 12);
    write(scratch / "py.bin", content);
    const std::string script = "import requests, sys\n"
                               "with open(sys.argv[1], 'rb') as f:\n"
                               "    r = requests.post(sys.argv[2], files={'file': ('py.bin', f)})\n"
                               "sys.exit(0 if r.status_code == 200 else 1)\n";
    write(scratch / "upload.py", script);
    ASSERT_EQ(run("python3 " + shellWord((scratch / "upload.py").string()) + " " + shellWord((scratch / "py.bin").string()) + " " + url()), 0);
    EXPECT_TRUE(read(root / "py.bin") == content);
}

TEST_F(SharingClientsTest, ChromiumSubmitsAFormFromALocalPageByteForByte) {
    const std::string page =
        "<!DOCTYPE html><html><body>\n"
        "<form id=\"f\" method=\"post\" enctype=\"multipart/form-data\" action=\"" + url() + "\">\n"
        "<input type=\"file\" name=\"file\" id=\"file\"><input type=\"submit\" name=\"submit\" value=\"Upload\"></form>\n"
        "<script>\n"
        "const bytes = new Uint8Array(" + std::to_string(kUploadBytes) + ");\n"
        "for (let i = 0; i < bytes.length; ++i) bytes[i] = (7 * i + (i >> 8)) & 255;\n"
        "const files = new DataTransfer();\n"
        "files.items.add(new File([bytes], 'from chromium.bin'));\n"
        "document.getElementById('file').files = files.files;\n"
        "document.getElementById('f').requestSubmit();\n"
        "</script></body></html>\n";
    write(scratch / "form.html", page);
    const fs::path profile = scratch / "profile";
    // Chromium ends once the submitted page has loaded; the timeout bounds a run that never does.
    run("timeout 60 chromium --headless --no-sandbox --disable-gpu --no-first-run --disable-extensions "
        "--user-data-dir=" + shellWord(profile.string()) + " --dump-dom " + shellWord("file://" + (scratch / "form.html").string()));
    ASSERT_TRUE(core::RunLoop::main().runUntil(
        [&] { return fs::exists(root / "from chromium.bin") && fs::file_size(root / "from chromium.bin") == kUploadBytes; },
        30.0));
    EXPECT_TRUE(read(root / "from chromium.bin") == pageBytes(kUploadBytes));
}

}  // namespace
}  // namespace sharingtest
