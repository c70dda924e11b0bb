/*
 * Creates a directory of its own under the system temp folder, writes files into it by relative
 * path, and removes the whole tree on destruction.
 */
#pragma once
// A throw-away asset folder for loader tests.
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace rescate::test {

class TempAssets {
public:
    TempAssets() {
        // The process id separates parallel test runs; the counter separates instances within one.
        static int counter = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("rescate-assets-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(root_);
    }
    ~TempAssets() {
        // With an error code, a failed removal doesn't throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    void Write(const std::string& rel, const std::string& text) const {
        auto p = root_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    std::string root() const { return root_.string(); }
    std::string Path(const std::string& rel) const { return (root_ / rel).string(); }

private:
    std::filesystem::path root_;
};

}  // namespace rescate::test
