// The folders of src/ include each other one way: the only loop is the one the viewer is made of, where
// drawing a line runs a command that moves the view, which draws again (render, commands, nav). The
// developers' guide draws the graph as it stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "source_code.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;

using FolderGraph = std::map<std::string, std::set<std::string>>;

// The folder a source path names, relative to src/: "front/terminal" for "front/terminal/terminal.h".
std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The headers of the tree that `text` includes by quotes ("folder/name.h").
std::vector<std::string> quoted_includes(const std::string& text) {
    std::vector<std::string> headers;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t open = line.find("#include \"");
        if (open != 0) continue;
        const size_t start = open + 10, end = line.find('"', start);
        if (end != std::string::npos) headers.push_back(line.substr(start, end - start));
    }
    return headers;
}

// Every folder of src/ with the other folders of src/ its files include (the build's generated files,
// "embedded/...", are no folder of the tree).
FolderGraph include_graph(const fs::path& src) {
    FolderGraph graph;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        const std::string from = folder_of(entry.path().lexically_relative(src).generic_string());
        graph[from];
        for (const std::string& header : quoted_includes(test::read_text(entry.path()))) {
            const std::string to = folder_of(header);
            if (!to.empty() && to != from && fs::is_directory(src / to)) graph[from].insert(to);
        }
    }
    return graph;
}

// The folders that `start` reaches through the includes of its files and theirs.
std::set<std::string> reached_from(const FolderGraph& graph, const std::string& start) {
    std::set<std::string> reached;
    std::vector<std::string> pending = {start};
    while (!pending.empty()) {
        const auto includes = graph.find(pending.back());
        pending.pop_back();
        if (includes == graph.end()) continue;
        for (const std::string& folder : includes->second)
            if (reached.insert(folder).second) pending.push_back(folder);
    }
    return reached;
}

// Each loop of the graph once, as the set of its folders: those that reach each other.
std::set<std::set<std::string>> loops_of(const FolderGraph& graph) {
    std::map<std::string, std::set<std::string>> reach;
    for (const auto& [folder, includes] : graph) reach[folder] = reached_from(graph, folder);
    std::set<std::set<std::string>> loops;
    for (const auto& [folder, reached] : reach) {
        if (!reached.contains(folder)) continue;
        std::set<std::string> loop;
        for (const std::string& other : reached)
            if (reach.contains(other) && reach.at(other).contains(folder)) loop.insert(other);
        loops.insert(std::move(loop));
    }
    return loops;
}

// The graph as a mermaid drawing: a node for each folder, named as a mermaid id allows, and an arrow
// from each folder to each folder it includes.
std::string mermaid_drawing(const FolderGraph& graph) {
    const auto id = [](std::string folder) {
        std::replace(folder.begin(), folder.end(), '/', '_');
        return folder;
    };
    std::string drawing = "```mermaid\ngraph TD\n";
    for (const auto& [folder, includes] : graph)
        if (folder.find('/') != std::string::npos) drawing += "  " + id(folder) + "[\"" + folder + "\"]\n";
    for (const auto& [folder, includes] : graph)
        for (const std::string& included : includes) drawing += "  " + id(folder) + " --> " + id(included) + "\n";
    return drawing + "```\n";
}

// The first mermaid drawing of the text at `path`, fences included.
std::string drawing_in(const fs::path& path) {
    const std::string text = test::read_text(path);
    const size_t start = text.find("```mermaid\n");
    if (start == std::string::npos) return {};
    const size_t end = text.find("```\n", start + 3);
    return end == std::string::npos ? std::string() : text.substr(start, end + 4 - start);
}

TEST(FolderGraph, LoopsAreFoundWhereverTheyClose) {
    struct Case {
        const char* name;
        FolderGraph graph;
        std::set<std::set<std::string>> loops;
    };
    // clang-format off
    const Case cases[] = {
        {"one way",   {{"a", {"b"}}, {"b", {"c"}}, {"c", {}}},             {}},
        {"two folders", {{"a", {"b"}}, {"b", {"a"}}},                      {{"a", "b"}}},
        {"a long way round", {{"a", {"b"}}, {"b", {"c"}}, {"c", {"a", "d"}}, {"d", {}}}, {{"a", "b", "c"}}},
        {"two apart", {{"a", {"b"}}, {"b", {"a", "c"}}, {"c", {"d"}}, {"d", {"c"}}}, {{"a", "b"}, {"c", "d"}}},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(loops_of(c.graph), c.loops) << c.name;
}

TEST(FolderGraph, TheOnlyLoopIsDrawingRunningCommandsThatMoveTheView) {
    const FolderGraph graph = include_graph(fs::path(SELFDOC_SOURCE_DIR) / "src");
    EXPECT_GT(graph.size(), 15u);  // the folders were found and read
    const std::set<std::set<std::string>> expected = {{"commands", "nav", "render"}};
    EXPECT_EQ(loops_of(graph), expected);
}

TEST(FolderGraph, TheGuideDrawsTheGraphAsItStands) {
    const FolderGraph graph = include_graph(fs::path(SELFDOC_SOURCE_DIR) / "src");
    EXPECT_EQ(drawing_in(fs::path(SELFDOC_SOURCE_DIR) / "docs/architecture.md"), mermaid_drawing(graph))
        << "docs/architecture.md's Layout section shows the include graph: put the drawing above in its place";
}

}  // namespace
}  // namespace selfdoc
