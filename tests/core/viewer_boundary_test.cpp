// The viewer logic reaches the host only through platform/pc.h: every include of its folders and of the
// stored layout they share is checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace selfdoc {
namespace {

namespace fs = std::filesystem;

// The viewer's folders, and the stored layout below them.
const std::vector<std::string> viewer_folders = {"layout", "base", "core",     "render",
                                                 "screen", "nav",  "commands", "prompts"};

// Standard headers that compute and hold values only: no files, streams, threads, clocks or processes.
const std::set<std::string> pure_standard_headers = {
    "algorithm", "array",   "bit",      "compare", "concepts",    "cstddef",     "cstdint", "iterator",
    "limits",    "numeric", "optional", "span",    "string_view", "type_traits", "utility",
};

// Empty when `include` (what stands between the quotes or the angle brackets) may appear in the viewer.
std::string fault_of(const std::string& include, bool angled) {
    if (angled) return pure_standard_headers.count(include) ? "" : "a host or library header";
    if (include == "platform/pc.h") return "";
    for (const std::string& folder : viewer_folders)
        if (include.starts_with(folder + "/")) return "";
    return "a header outside the viewer's folders";
}

struct IncludeLine {
    std::string header;  // between the quotes or the angle brackets
    bool angled;
};

// The header a line includes ("#", "include", then <...> or "...", with blanks allowed between).
std::optional<IncludeLine> include_of(std::string_view line) {
    const auto skip_blanks = [&line] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    };
    skip_blanks();
    if (!line.starts_with('#')) return std::nullopt;
    line.remove_prefix(1);
    skip_blanks();
    if (!line.starts_with("include")) return std::nullopt;
    line.remove_prefix(7);
    skip_blanks();
    if (line.empty() || (line.front() != '<' && line.front() != '"')) return std::nullopt;
    const bool angled = line.front() == '<';
    const size_t end = line.find(angled ? '>' : '"', 1);
    if (end == std::string_view::npos || end == 1) return std::nullopt;
    return IncludeLine{std::string(line.substr(1, end - 1)), angled};
}

// "file:line: <include>: why" for each include of `path` that the viewer may not make.
std::vector<std::string> faults_in(const fs::path& path) {
    std::vector<std::string> faults;
    std::ifstream in(path);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const auto include = include_of(line);
        if (!include) continue;
        const std::string why = fault_of(include->header, include->angled);
        if (!why.empty())
            faults.push_back(path.string() + ":" + std::to_string(number) + ": " + include->header + ": " + why);
    }
    return faults;
}

TEST(ViewerBoundary, TheRuleTellsViewerIncludesFromHostIncludes) {
    struct Case {
        const char* include;
        bool angled;
        bool allowed;
    };
    // clang-format off
    const Case cases[] = {
        {"base/viewer.h", false, true},           {"prompts/line_scan.h", false, true},
        {"layout/document_image.h", false, true}, {"platform/pc.h", false, true},
        {"optional", true, true},                 {"front/headless/player.h", false, false},
        {"platform/virtual_pc.h", false, false},  {"text/cp437.h", false, false},
        {"unistd.h", true, false},                {"iostream", true, false},
        {"cstdio", true, false},                  {"thread", true, false},
        {"corex/viewer.h", false, false},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(fault_of(c.include, c.angled).empty(), c.allowed) << c.include;
}

TEST(ViewerBoundary, ViewerFilesIncludeOnlyTheViewerAndThePcInterface) {
    const fs::path src = fs::path(SELFDOC_SOURCE_DIR) / "src";
    size_t files = 0;
    std::vector<std::string> faults;
    for (const std::string& folder : viewer_folders) {
        for (const auto& entry : fs::directory_iterator(src / folder)) {
            ++files;
            for (std::string& fault : faults_in(entry.path())) faults.push_back(std::move(fault));
        }
    }
    for (std::string& fault : faults_in(src / "platform/pc.h")) faults.push_back(std::move(fault));
    EXPECT_GT(files, 30u);  // the folders were found and read
    EXPECT_EQ(faults, std::vector<std::string>{});
}

}  // namespace
}  // namespace selfdoc
