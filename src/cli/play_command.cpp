// Placeholder until the headless player lands.
#include <cstdio>

#include "cli/subcommands.h"

namespace selfdoc::cli {

int play_command(Args) { std::fputs("selfdoc: play is not built yet\n", stderr); return exit_usage; }

}  // namespace selfdoc::cli
