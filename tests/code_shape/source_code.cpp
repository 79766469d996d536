// The code of a C++ source with its comments, literals and preprocessor lines blanked, for the tests
// that read the tree's own sources.
#include "source_code.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace selfdoc::test {

bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

namespace {

// Where the literal that opens at `at` ends (one past its closing quote); a raw string runs to its
// delimiter, a quote inside a number (1'000) is a digit separator and ends nothing.
size_t literal_end(std::string_view text, size_t at) {
    size_t word = at;
    while (word > 0 && is_word_char(text[word - 1])) --word;
    if (text[at] == '\'' && word < at && std::isdigit(static_cast<unsigned char>(text[word]))) return at + 1;
    if (text[at] == '"' && at > word && text[at - 1] == 'R') {
        const size_t open = text.find('(', at);
        const std::string close = ")" + std::string(text.substr(at + 1, open - at - 1)) + "\"";
        const size_t end = text.find(close, open);
        return end == std::string_view::npos ? text.size() : end + close.size();
    }
    size_t end = at + 1;
    while (end < text.size() && text[end] != text[at] && text[end] != '\n') end += text[end] == '\\' ? 2 : 1;
    return std::min(end + 1, text.size());
}

}  // namespace

// `text` with comments, the insides of literals and preprocessor lines as blanks; line ends kept.
std::string code_of(std::string_view text) {
    std::string code(text);
    const auto blank = [&code](size_t from, size_t to) {
        for (size_t i = from; i < to && i < code.size(); ++i)
            if (code[i] != '\n') code[i] = ' ';
    };
    bool line_start = true;
    for (size_t at = 0; at < code.size();) {
        const char c = code[at];
        size_t end = at + 1;
        if (line_start && c == '#') {
            for (end = at; end < code.size() && (code[end] != '\n' || code[end - 1] == '\\');) ++end;
            blank(at, end);
        } else if (code.compare(at, 2, "//") == 0) {
            end = std::min(code.find('\n', at), code.size());
            blank(at, end);
        } else if (code.compare(at, 2, "/*") == 0) {
            const size_t close = code.find("*/", at + 2);
            end = close == std::string::npos ? code.size() : close + 2;
            blank(at, end);
        } else if (c == '"' || c == '\'') {
            end = literal_end(code, at);
            blank(at + 1, end - 1);
        }
        if (c == '\n') line_start = true;
        else if (c != ' ' && c != '\t') line_start = false;
        at = end;
    }
    return code;
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace selfdoc::test
