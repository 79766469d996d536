// The code of a C++ source with its comments, literals and preprocessor lines blanked, for the tests
// that read the tree's own sources.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace selfdoc::test {

bool is_word_char(char c);

// `text` with comments, the insides of literals and preprocessor lines as blanks; line ends kept, so
// that an offset in it is on the same line as in `text`.
std::string code_of(std::string_view text);

std::string read_text(const std::filesystem::path& path);

}  // namespace selfdoc::test
