// Every function of the tree keeps to 40 lines outside its tables: the C++ sources are read with a brace
// matcher over their code (comments, literals and preprocessor lines blanked), and rows of braced lists
// are not counted; an assembly routine runs from its label to its last instruction, data rows left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "source_code.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
using test::code_of;
using test::is_word_char;
using test::read_text;

constexpr int longest_function = 40;

enum class Brace { scope, type, function, block, list };

bool has_word(std::string_view text, std::string_view word) {
    for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        const size_t end = at + word.size();
        if ((at == 0 || !is_word_char(text[at - 1])) && (end == text.size() || !is_word_char(text[end]))) return true;
    }
    return false;
}

std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

bool declares_type(std::string_view head) {
    const std::string_view before_call = head.substr(0, head.find('('));
    return (has_word(before_call, "struct") || has_word(before_call, "class") || has_word(before_call, "union") ||
            has_word(before_call, "enum")) &&
           before_call.find('=') == std::string_view::npos;
}

// What a brace opens at namespace or class level, from the code before it (back to the last ; { or }).
Brace outer_brace(std::string_view head) {
    if (has_word(head, "namespace") || has_word(head, "extern")) return Brace::scope;
    if (declares_type(head)) return Brace::type;
    const bool assigned = head.substr(0, head.find('(')).find('=') != std::string_view::npos;
    if (head.find(')') != std::string_view::npos && (!assigned || has_word(head, "operator"))) return Brace::function;
    return Brace::list;
}

bool ends_with_word(std::string_view code, std::string_view word) {
    return code.ends_with(word) && (code.size() == word.size() || !is_word_char(code[code.size() - word.size() - 1]));
}

// What a brace opens inside a function: a statement block (also a lambda's body or a local type's), or a
// braced list, whose rows are a table.
Brace inner_brace(std::string_view head) {
    const std::string_view code = trimmed(head);
    if (code.empty() || declares_type(code)) return Brace::block;
    if (code.back() == ')' || code.back() == ']' || code.back() == ':') return Brace::block;  // if (...) {, [&] {
    for (const std::string_view word : {"else", "do", "try", "mutable", "noexcept", "const"})
        if (ends_with_word(code, word)) return Brace::block;
    const bool trailing_return = code.find("->") != std::string_view::npos && code.find(')') != std::string_view::npos;
    return trailing_return ? Brace::block : Brace::list;
}

struct FunctionSpan {
    int first_line;  // where its head begins
    int lines;       // from there to its closing brace, less the rows of its braced lists
    bool operator==(const FunctionSpan&) const = default;
};

void PrintTo(const FunctionSpan& f, std::ostream* out) {
    *out << "{line " << f.first_line << ", " << f.lines << " lines}";
}

// A text and the functions (or routines) a measure should find in it.
struct MeasureCase {
    const char* what;
    const char* text;
    std::vector<FunctionSpan> spans;
};

struct OpenBrace {
    Brace kind;
    int line;
};

// Walks the braces of code (as code_of leaves it) and measures each function it closes.
class BraceWalk {
public:
    explicit BraceWalk(std::string_view code) : code_(code) {}

    std::vector<FunctionSpan> functions() {
        for (size_t at = 0; at < code_.size(); ++at) {
            const char c = code_[at];
            if (c == '\n') ++line_;
            if (c == '{') open(at);
            if (c == '}') close();
            if (c == '{' || c == '}' || c == ';') head_start_ = at + 1;
        }
        return found_;
    }

private:
    bool in_function() const {
        return std::ranges::any_of(open_, [](const OpenBrace& b) { return b.kind == Brace::function; });
    }
    bool in_list() const { return !open_.empty() && open_.back().kind == Brace::list; }

    void open(size_t at) {
        const std::string_view head = code_.substr(head_start_, at - head_start_);
        const Brace kind = in_list() ? Brace::list : in_function() ? inner_brace(head) : outer_brace(head);
        if (kind == Brace::function) {
            const size_t code_begins = std::min(head.find_first_not_of(" \t\n"), head.size());
            head_line_ = line_ - static_cast<int>(std::count(head.begin() + code_begins, head.end(), '\n'));
            table_lines_.clear();
        }
        open_.push_back({kind, line_});
    }

    void close() {
        if (open_.empty()) return;
        const OpenBrace closed = open_.back();
        open_.pop_back();
        if (closed.kind == Brace::list && !in_list() && in_function())
            for (int row = closed.line + 1; row <= line_; ++row) table_lines_.insert(row);
        if (closed.kind == Brace::function)
            found_.push_back({head_line_, line_ - head_line_ + 1 - static_cast<int>(table_lines_.size())});
    }

    std::string_view code_;
    std::vector<OpenBrace> open_;
    std::vector<FunctionSpan> found_;
    std::set<int> table_lines_;  // of the function open now
    size_t head_start_ = 0;      // where the code before the next brace begins
    int head_line_ = 0;          // where the head of the function open now begins
    int line_ = 1;
};

std::vector<FunctionSpan> functions_in(std::string_view text) {
    const std::string code = code_of(text);
    return BraceWalk(code).functions();
}

TEST(FunctionLength, TheMeasureCountsCodeAndLeavesOutTablesCommentsAndLiterals) {
    const MeasureCase cases[] = {
        {"a function", "int f() {\n    return 1;\n}\n", {{1, 3}}},
        {"a head over two lines", "int f(int a,\n      int b) {\n    return a + b;\n}\n", {{1, 4}}},
        {"the rows of a case table",
         "TEST(A, B) {\n    const Case cases[] = {\n        {1, 2},\n        {3, 4},\n    };\n    run(cases);\n}\n",
         {{1, 4}}},
        {"statement blocks and lambdas are code",
         "void f() {\n    if (a) {\n        b();\n    } else {\n        c();\n    }\n    g([&] {\n        h();\n    });\n}\n",
         {{1, 10}}},
        {"a lambda with its return type", "void f() {\n    auto g = [](int a) -> int {\n        return a;\n    };\n}\n",
         {{1, 5}}},
        {"braces in comments and literals",
         "void f() {  // {\n    /* { */ s = \"{\";\n    c = '{';\n    r = R\"x(})x\";\n}\nvoid g() {}\n",
         {{1, 5}, {6, 1}}},
        {"a digit separator is no quote", "int f() { return 1'000; }\nint g() {\n    return '}';\n}\n",
         {{1, 1}, {2, 3}}},
        {"preprocessor lines", "#define OPEN {\nvoid f() {\n}\n", {{2, 2}}},
        {"a comment that never closes", "void f() {\n}\n/* {", {{1, 2}}},
        {"members in a namespace and a type",
         "namespace a {\nstruct S {\n    int f() const {\n        return 1;\n    }\n};\n}\n", {{3, 3}}},
        {"a constructor and an operator", "S::S() : a_(1) {\n}\nbool operator==(S, S) {\n    return true;\n}\n",
         {{1, 2}, {3, 3}}},
        {"a table at namespace level is no function", "constexpr int t[] = {\n    1,\n    2,\n};\n", {}},
    };
    for (const MeasureCase& c : cases) EXPECT_EQ(functions_in(c.text), c.spans) << c.what;
}

// The assembly line without its comment (a ";" inside quotes is kept) and the blanks around it.
std::string_view asm_code_of(std::string_view line) {
    char quote = 0;
    for (size_t at = 0; at < line.size(); ++at) {
        if (quote) {
            if (line[at] == quote) quote = 0;
        } else if (line[at] == '\'' || line[at] == '"') {
            quote = line[at];
        } else if (line[at] == ';') {
            return trimmed(line.substr(0, at));
        }
    }
    return trimmed(line);
}

bool is_data_row(std::string_view code) {
    const std::string_view first = code.substr(0, code.find_first_of(" \t"));
    for (const std::string_view data : {"db", "dw", "dd", "dq", "times", "resb", "resw", "resd", "incbin"})
        if (first == data) return true;
    return false;
}

// Each routine of an assembly text: from its label (at the line start, no ".") to its last
// instruction; a directive or a data label at the line start ends it, and rows of data are no lines.
std::vector<FunctionSpan> routines_in(std::string_view text) {
    std::vector<FunctionSpan> found;
    std::optional<FunctionSpan> open;
    int last_code = 0, data_rows = 0, number = 0;
    const auto close = [&] {
        if (open) found.push_back({open->first_line, last_code - open->first_line + 1 - data_rows});
        open.reset();
    };
    for (size_t at = 0; at <= text.size(); ++number) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at), code = asm_code_of(line);
        at = end + 1;
        if (code.empty()) continue;
        const bool at_start = line.front() != ' ' && line.front() != '\t' && line.front() != '.';
        const size_t colon = code.find(':');
        const bool label = at_start && colon != std::string_view::npos &&
                           std::all_of(code.begin(), code.begin() + colon, is_word_char);
        if (at_start) close();
        if (label && !is_data_row(trimmed(code.substr(colon + 1)))) {
            open = FunctionSpan{number + 1, 0};
            data_rows = 0;
        }
        if (is_data_row(code)) ++data_rows;
        else last_code = number + 1;
    }
    close();
    return found;
}

TEST(FunctionLength, TheMeasureOfARoutineEndsAtItsLastInstruction) {
    const MeasureCase cases[] = {
        {"a routine with a local label", "a:\n    mov ax, 1\n.b: ret\n", {{1, 3}}},
        {"comments and blank lines behind it", "a:\n    ret\n\n; b: what follows\n\nb:\n    ret\n", {{1, 2}, {6, 2}}},
        {"a directive or a data label ends it", "a:\n    ret\nsection data\n    mov ax, 1\nt db 1\n", {{1, 2}}},
        {"rows of data are no lines", "a:\n    mov si, t\n    db 1, 2\n    db 3\n    ret\n", {{1, 3}}},
        {"a table under a label is no routine", "t: db 1, 2\n    db 3\n", {}},
        {"a semicolon in quotes", "a:\n    cmp al, ';'\n    ret\n", {{1, 3}}},
    };
    for (const MeasureCase& c : cases) EXPECT_EQ(routines_in(c.text), c.spans) << c.what;
}

// "path:line: N lines: head" for each function of `path` longer than the limit.
void add_long_functions(const fs::path& root, const fs::path& path, std::vector<std::string>& faults,
                        size_t& functions) {
    const std::string text = read_text(path);
    std::vector<std::string_view> lines;
    for (size_t at = 0; at <= text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        lines.emplace_back(text.data() + at, end - at);
        at = end + 1;
    }
    const bool assembly = path.extension() == ".asm";
    for (const FunctionSpan& f : assembly ? routines_in(text) : functions_in(text)) {
        ++functions;
        if (f.lines > longest_function)
            faults.push_back(path.lexically_relative(root).string() + ":" + std::to_string(f.first_line) + ": " +
                             std::to_string(f.lines) + " lines: " + std::string(trimmed(lines[f.first_line - 1])));
    }
}

TEST(FunctionLength, NoFunctionOfTheTreeIsOverFortyLinesOutsideItsTables) {
    const fs::path root(SELFDOC_SOURCE_DIR);
    std::vector<std::string> faults;
    size_t functions = 0;
    for (const char* folder : {"src", "tests", "bench", "fuzz"})
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h" || extension == ".asm"))
                add_long_functions(root, entry.path(), faults, functions);
        }
    EXPECT_GT(functions, 1000u);  // the tree was found and read
    EXPECT_EQ(faults, std::vector<std::string>{});
}

}  // namespace
}  // namespace selfdoc
