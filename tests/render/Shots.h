#pragma once

// Pictures taken by the program itself (`downtown shot`), read back for tests that look at where a
// layout puts things and at the colour of those pixels.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace shots {

namespace fs = std::filesystem;

struct Png {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    const unsigned char* at(int x, int y) const { return &px[(static_cast<std::size_t>(y) * w + x) * 4]; }
};

#if defined(__SANITIZE_ADDRESS__)
// The leak checker faults on the dynamic TLS of the GL drivers the drawing module loads, as it does
// under a window; memory errors in the drawing stay checked.
inline constexpr const char* kSanitizerEnv = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 ";
#else
inline constexpr const char* kSanitizerEnv = "";
#endif

class Shot : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("downtown-shot-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    int run(const std::string& args, std::string* output = nullptr, const std::string& env = "")
    {
        const fs::path log = dir / "out.txt";
        const std::string cmd = std::string("cd ") + DT_SOURCE_DIR + " && " + kSanitizerEnv + env + DT_BINARY + " " + args + " > " + log.string() + " 2>&1";
        const int status = std::system(cmd.c_str());
        if (output) {
            std::ifstream in(log);
            output->assign(std::istreambuf_iterator<char>(in), {});
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    Png shot(const std::string& scene, const std::string& name, const std::string& extra = "", const std::string& size = "320x180")
    {
        return picture("shot --scene " + scene + " --at 0.5 --size " + size + " " + extra, name);
    }

    // Runs `args` with --out a file of that name and reads the picture it wrote.
    Png picture(const std::string& args, const std::string& name)
    {
        const fs::path file = dir / name;
        std::string out;
        EXPECT_EQ(run(args + " --out " + file.string(), &out), 0) << args << ": " << out;
        Png p;
        int n = 0;
        unsigned char* data = stbi_load(file.c_str(), &p.w, &p.h, &n, 4);
        EXPECT_NE(data, nullptr) << file;
        if (data) {
            p.px.assign(data, data + static_cast<std::size_t>(p.w) * p.h * 4);
            stbi_image_free(data);
        }
        return p;
    }
};

} // namespace shots
