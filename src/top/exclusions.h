// The names a sysop leaves out of the report: one pattern a line, compared with a file's name
// ignoring the case of A-Z, as DOS names are; `*` stands for any run of characters (dots
// too), `?` for exactly one. Empty lines and lines that begin with `;` are comments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace marvolen {

// Whether `name` as a whole matches `pattern`.
bool matches_pattern(std::string_view pattern, std::string_view name);

enum class ExclusionsRead { done, not_found, failed };

class Exclusions {
public:
    // Adds the patterns of a file (a DOS text file; blanks around a pattern do not count).
    ExclusionsRead read(std::string_view path);
    // Adds one pattern line as the file holds it.
    void add_line(std::string_view line);
    bool excludes(std::string_view name) const;

private:
    std::vector<std::string> patterns_;
};

}  // namespace marvolen
