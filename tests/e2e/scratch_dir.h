// A fresh directory for one run of the binary, gone with everything in it when the object goes,
// so that a failed assertion leaves nothing behind in the temporary directory.
#pragma once

#include <filesystem>
#include <string_view>

namespace e2e {

class ScratchDir {
public:
    // Made under $TMPDIR (else /tmp) as NAME-XXXXXX; throws when it cannot be made.
    explicit ScratchDir(std::string_view name = "marvolen-e2e");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string string() const { return path_.string(); }
    // Leaves the directory on disk, for a look at what a run left.
    void keep() { keep_ = true; }

private:
    std::filesystem::path path_;
    bool keep_ = false;
};

}  // namespace e2e
