// Every parameterised suite names its cases, so that ctest lists "Cases/Teletype.Moves.../plain" and
// not ".../3": each INSTANTIATE_TEST_SUITE_P of the tests gives its name generator.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "source_code.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view instantiate = "INSTANTIATE_TEST_SUITE_P";

// The arguments of each INSTANTIATE_TEST_SUITE_P in `code` (as code_of leaves it), counted by the
// commas outside brackets.
std::vector<int> instantiation_arguments(std::string_view code) {
    std::vector<int> counts;
    for (size_t at = code.find(instantiate); at != std::string_view::npos; at = code.find(instantiate, at + 1)) {
        size_t open = code.find_first_not_of(" \t\n", at + instantiate.size());
        if (open == std::string_view::npos || code[open] != '(') continue;  // the name in a comment or text
        int depth = 0, arguments = 1;
        for (size_t p = open; p < code.size(); ++p) {
            const char c = code[p];
            if (c == '(' || c == '{' || c == '[') ++depth;
            if (c == ')' || c == '}' || c == ']') --depth;
            if (c == ',' && depth == 1) ++arguments;
            if (depth == 0) break;
        }
        counts.push_back(arguments);
    }
    return counts;
}

TEST(CaseNames, ArgumentsAreCountedOutsideBracketsLiteralsAndComments) {
    struct Case {
        const char* text;
        std::vector<int> counts;
    };
    const Case cases[] = {
        {"INSTANTIATE_TEST_SUITE_P(A, B, testing::Values(1, 2));", {3}},
        {"INSTANTIATE_TEST_SUITE_P(A, B, testing::Values(C{1, \",\"}), [](const auto& i) { return f(i, 1); });", {4}},
        {"// INSTANTIATE_TEST_SUITE_P(A, B, V)\nINSTANTIATE_TEST_SUITE_P(\n    A, B, V, name);", {4}},
        {"const char* s = \"INSTANTIATE_TEST_SUITE_P(A, B, V)\";", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(instantiation_arguments(test::code_of(c.text)), c.counts) << c.text;
}

TEST(CaseNames, EveryParameterisedSuiteNamesItsCases) {
    std::vector<std::string> unnamed;
    size_t suites = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(SELFDOC_SOURCE_DIR) / "tests")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
        for (const int arguments : instantiation_arguments(test::code_of(test::read_text(entry.path())))) {
            ++suites;
            if (arguments < 4) unnamed.push_back(entry.path().filename().string());
        }
    }
    EXPECT_GT(suites, 3u);  // the tests were found and read
    EXPECT_EQ(unnamed, std::vector<std::string>{});
}

}  // namespace
}  // namespace selfdoc
