// The code page tables, each of their 640 characters, against the system's iconv where it is
// installed; the program itself never asks iconv.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "top/code_pages.h"

namespace marvolen {
namespace {

TEST(CodePages, AsciiStaysAndKnownLetters) {
    EXPECT_EQ(to_utf8("ABC az 09 ~", CodePage::cp437), "ABC az 09 ~");
    EXPECT_EQ(to_utf8("\x82", CodePage::cp437), "\xc3\xa9");       // e acute
    EXPECT_EQ(to_utf8("\xd5", CodePage::cp850), "\xc4\xb1");       // dotless i
    EXPECT_EQ(to_utf8("\xd5", CodePage::cp858), "\xe2\x82\xac");   // the euro sign
    EXPECT_EQ(to_utf8("\x80", CodePage::cp866), "\xd0\x90");       // Cyrillic A
    EXPECT_EQ(to_utf8("\x80", CodePage::cp1252), "\xe2\x82\xac");  // the euro sign
    EXPECT_EQ(to_utf8("\x81", CodePage::cp1252), "\xef\xbf\xbd");  // undefined in 1252
}

std::string iconv_of(const std::string& name, unsigned char byte) {
    char command[128];
    std::snprintf(command, sizeof command, "printf '\\%03o' | iconv -f %s -t UTF-8 2>/dev/null",
                  byte, name.c_str());
    std::FILE* pipe = ::popen(command, "r");
    if (pipe == nullptr) return "";
    std::string out;
    char chunk[16];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        out.append(chunk, got);
    ::pclose(pipe);
    return out;
}

TEST(CodePages, EveryCharacterAsIconvHasIt) {
    if (std::system("iconv -l >/dev/null 2>&1") != 0) GTEST_SKIP() << "iconv is not installed";
    const std::pair<CodePage, std::string> pages[] = {
        {CodePage::cp437, "CP437"}, {CodePage::cp850, "CP850"}, {CodePage::cp858, "CP858"},
        {CodePage::cp866, "CP866"}, {CodePage::cp1252, "CP1252"},
    };
    for (const auto& [page, name] : pages) {
        for (unsigned byte = 0x80; byte <= 0xff; ++byte) {
            std::string want = iconv_of(name, static_cast<unsigned char>(byte));
            if (want.empty()) want = "\xef\xbf\xbd";  // iconv has no character for it
            EXPECT_EQ(to_utf8(std::string(1, static_cast<char>(byte)), page), want)
                << name << " byte " << byte;
        }
    }
}

}  // namespace
}  // namespace marvolen
