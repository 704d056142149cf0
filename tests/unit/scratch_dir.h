// A fresh directory for one test, removed with everything in it afterwards, and the few file
// operations the unit tests need on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace marvolen::testing_support {

class ScratchDir {
public:
    ScratchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "marvolen-unit-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) root_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    bool ready() const { return !root_.empty(); }
    const std::filesystem::path& root() const { return root_; }
    std::string path(std::string_view name) const { return (root_ / name).string(); }

    // Writes `bytes` to `name`, making its directories.
    void put(std::string_view name, std::string_view bytes) const {
        std::filesystem::create_directories((root_ / name).parent_path());
        std::ofstream out(root_ / name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        EXPECT_TRUE(out.good()) << "cannot write " << path(name);
    }

    std::string bytes_of(std::string_view name) const {
        std::ifstream in(root_ / name, std::ios::binary);
        std::ostringstream got;
        got << in.rdbuf();
        return got.str();
    }

private:
    std::filesystem::path root_;
};

// Bytes as a failure message shows them: CR, LF and the bytes outside printable ASCII escaped.
inline std::string shown(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c < 32 || c >= 127) out += "\\x" + std::to_string(c);
        else out += static_cast<char>(c);
    }
    return out;
}

// A test fixture that works in its own scratch directory, which is the current directory
// meanwhile: the program's paths are DOS paths, and one without a drive is relative to it.
class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.ready()) << "no scratch directory";
        old_dir_ = std::filesystem::current_path();
        std::filesystem::current_path(scratch_.root());
    }
    void TearDown() override { std::filesystem::current_path(old_dir_); }

    // The DOS path of `name` in the scratch directory.
    std::string path(std::string_view name) const { return std::string(name); }
    void put(std::string_view name, std::string_view bytes) const { scratch_.put(name, bytes); }
    std::string bytes_of(std::string_view name) const { return scratch_.bytes_of(name); }
    const std::filesystem::path& root() const { return scratch_.root(); }

    ScratchDir scratch_;
    std::filesystem::path old_dir_;
};

}  // namespace marvolen::testing_support
