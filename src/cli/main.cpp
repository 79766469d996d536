// The selfdoc command: picks the subcommand by its name, else views the file it is given.
#include <cstdio>
#include <string_view>
#include <vector>

#include "cli/subcommands.h"

namespace {

using namespace selfdoc::cli;

struct Subcommand {
    std::string_view name;
    int (*run)(Args);
};

constexpr Subcommand subcommands[] = {
    {"view", view_command}, {"pack", pack_command}, {"unpack", unpack_command},
    {"info", info_command}, {"play", play_command}, {"lint", lint_command}, {"shot", shot_command},
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> words(argv + 1, argv + argc);
    if (words.empty()) return default_command();
    if (words[0] == "--help" || words[0] == "-h") return print_usage();
    if (words[0] == "--version") return print_help("selfdoc " SELFDOC_VERSION "\n");
    for (const auto& sub : subcommands)
        if (words[0] == sub.name) return sub.run(Args(words).subspan(1));
    return view_command(Args(words));
}
