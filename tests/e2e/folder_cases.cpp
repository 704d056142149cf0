// Every folder below tests/e2e/cases is one case:
//   in/      the files before the run (exact bytes)
//   out/     the files that differ or appear afterwards
//   stdout   the exact standard output; stderr likewise (empty when absent)
//   args     one argument a line; env: KEY=VALUE a line; exit: the exit code (0 when absent)
//   gone     paths that must not exist afterwards, one a line
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "harness.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> lines_of(const fs::path& path) {
    std::vector<std::string> lines;
    if (!fs::exists(path)) return lines;
    std::istringstream in(slurp(path));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

e2e::FileTree tree_of(const fs::path& root) {
    e2e::FileTree tree;
    if (!fs::exists(root)) return tree;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            tree[fs::relative(entry.path(), root).generic_string()] = slurp(entry.path());
    return tree;
}

e2e::Case load_case(const fs::path& dir) {
    e2e::Case c;
    c.name = dir.filename().string();
    c.args = lines_of(dir / "args");
    for (const auto& line : lines_of(dir / "env")) {
        auto eq = line.find('=');
        if (eq != std::string::npos) c.env[line.substr(0, eq)] = line.substr(eq + 1);
    }
    c.files = tree_of(dir / "in");
    c.changed = tree_of(dir / "out");
    c.gone = lines_of(dir / "gone");
    c.expected_stdout = slurp(dir / "stdout");
    if (fs::exists(dir / "stderr")) c.expected_stderr = slurp(dir / "stderr");
    if (fs::exists(dir / "exit")) c.expected_exit = std::stoi(slurp(dir / "exit"));
    return c;
}

std::vector<std::string> case_dirs() {
    std::vector<std::string> dirs;
    fs::path root = MARVOLEN_CASES_DIR;
    if (!fs::exists(root)) return dirs;
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.is_directory()) dirs.push_back(entry.path().filename().string());
    std::sort(dirs.begin(), dirs.end());
    return dirs;
}

class FolderCase : public testing::TestWithParam<std::string> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FolderCase);

TEST_P(FolderCase, MatchesItsFiles) {
    e2e::expect_case(load_case(fs::path(MARVOLEN_CASES_DIR) / GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderCase, testing::ValuesIn(case_dirs()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace
