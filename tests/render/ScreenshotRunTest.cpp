// The game executable's screenshot mode draws the scene with the real renderer.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <unistd.h>

namespace rescate::test {
namespace {

TEST(ScreenshotRun, SandboxPictureShowsTheScene) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    auto dir = std::filesystem::temp_directory_path() / ("rescate-shot-run-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string png = (dir / "shot.png").string();
    std::string cmd = std::string(RESCATE_BIN_DIR) + "/rescate --screenshot " + png +
                      " --scene Sandbox --frames 30 --screen 320x200 > " + (dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    int w = 0, h = 0, n = 0;
    unsigned char* img = stbi_load(png.c_str(), &w, &h, &n, 3);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    // Background, floor and the shapes on it: many distinct colours, not one flat fill.
    std::set<int> colours;
    for (int i = 0; i < w * h; i += 7) colours.insert(img[i * 3] << 16 | img[i * 3 + 1] << 8 | img[i * 3 + 2]);
    EXPECT_GT(colours.size(), 20u);
    stbi_image_free(img);
    std::filesystem::remove_all(dir);
}

// The file is in the format its name says, and holds the same picture in each.
TEST(ScreenshotRun, TheExtensionChoosesTheFormat) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    auto dir = std::filesystem::temp_directory_path() / ("rescate-shot-formats-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        const char* file;
        std::string magic;  // the first bytes of the format; TGA has none
    } cases[] = {{"a.png", "\x89PNG"}, {"a.jpg", "\xFF\xD8\xFF"}, {"a.JPEG", "\xFF\xD8\xFF"}, {"a.bmp", "BM"}, {"a.tga", ""}};
    for (const Case& c : cases) {
        std::string path = (dir / c.file).string();
        std::string cmd = std::string(RESCATE_BIN_DIR) + "/rescate --screenshot " + path +
                          " --scene Sandbox --frames 2 --screen 320x200 > " + (dir / "out.txt").string() + " 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream in(path, std::ios::binary);
        std::string head(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(head.substr(0, c.magic.size()), c.magic) << c.file;
        if (c.magic != "\x89PNG") {
            EXPECT_NE(head.substr(0, 4), "\x89PNG") << c.file << ": PNG bytes under another name";
        }
        int w = 0, h = 0, n = 0;
        unsigned char* img = stbi_load(path.c_str(), &w, &h, &n, 3);
        ASSERT_NE(img, nullptr) << c.file;
        EXPECT_EQ(w, 320) << c.file;
        EXPECT_EQ(h, 200) << c.file;
        stbi_image_free(img);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rescate::test
