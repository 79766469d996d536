// The viewer logic reaches the host only through platform/pc.h: every include of its folders is checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace selfdoc {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> viewer_folders = {"core", "render", "screen", "nav", "commands", "prompts"};

// Standard headers that compute and hold values only: no files, streams, threads, clocks or processes.
const std::set<std::string> pure_standard_headers = {
    "algorithm", "array",   "bit",         "compare",     "concepts", "cstddef",     "cstdint",
    "iterator",  "limits",  "numeric",     "optional",    "span",     "string_view", "type_traits",
    "utility",
};

// Empty when `include` (what stands between the quotes or the angle brackets) may appear in the viewer.
std::string fault_of(const std::string& include, bool angled) {
    if (angled) return pure_standard_headers.count(include) ? "" : "a host or library header";
    if (include == "platform/pc.h") return "";
    for (const std::string& folder : viewer_folders)
        if (include.starts_with(folder + "/")) return "";
    return "a header outside the viewer's folders";
}

// "file:line: <include>: why" for each include of `path` that the viewer may not make.
std::vector<std::string> faults_in(const fs::path& path) {
    static const std::regex include_line(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<std::string> faults;
    std::ifstream in(path);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::smatch m;
        if (!std::regex_search(line, m, include_line)) continue;
        const std::string why = fault_of(m[2], m[1] == "<");
        if (!why.empty()) faults.push_back(path.string() + ":" + std::to_string(number) + ": " + m[2].str() + ": " + why);
    }
    return faults;
}

TEST(ViewerBoundary, TheRuleTellsViewerIncludesFromHostIncludes) {
    struct Case { const char* include; bool angled; bool allowed; };
    const Case cases[] = {
        {"core/viewer.h", false, true},         {"prompts/line_scan.h", false, true},
        {"platform/pc.h", false, true},         {"optional", true, true},
        {"platform/virtual_pc.h", false, false}, {"front/player.h", false, false},
        {"image/cp437.h", false, false},        {"unistd.h", true, false},
        {"iostream", true, false},              {"cstdio", true, false},
        {"thread", true, false},                {"corex/viewer.h", false, false},
    };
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
