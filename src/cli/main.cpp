// The selfdoc command: picks the subcommand by its name, else views the file it is given.
#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/messages.h"
#include "cli/subcommands.h"
#include "host/abnormal_end.h"

namespace {

using namespace selfdoc::cli;

struct Subcommand {
    std::string_view name;
    int (*run)(Args);
};

// clang-format off
constexpr Subcommand subcommands[] = {
    {"view", view_command}, {"pack", pack_command}, {"unpack", unpack_command},
    {"info", info_command}, {"play", play_command}, {"lint", lint_command}, {"shot", shot_command}, {"watch", watch_command},
};
// clang-format on

// A first word that is no option, no command and names nothing: most likely a mistyped command.
bool names_nothing(std::string_view word) {
    struct stat info {};
    return !word.starts_with('-') && lstat(std::string(word).c_str(), &info) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    selfdoc::install_abnormal_end_handlers(exit_bad_input);
    const std::vector<std::string_view> words(argv + 1, argv + argc);
    if (words.empty()) return default_command();
    if (words[0] == "--help" || words[0] == "-h") return print_usage();
    if (words[0] == "--version") return print_help("selfdoc " SELFDOC_VERSION "\n");
    for (const auto& sub : subcommands)
        if (words[0] == sub.name) return sub.run(Args(words).subspan(1));
    if (names_nothing(words[0]))
        return usage_error("", "'" + std::string(words[0]) + "' is neither a command nor a file");
    return view_command(Args(words));
}
