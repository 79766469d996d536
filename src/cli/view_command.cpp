// Placeholder until the terminal front end lands.
#include <cstdio>

#include "cli/subcommands.h"

namespace selfdoc::cli {

int view_command(Args) { std::fputs("selfdoc: the terminal viewer is not built yet\n", stderr); return exit_usage; }
int default_command() { return view_command({}); }
void print_usage() { std::puts("usage: selfdoc [view] FILE | pack | unpack | info | play"); }

}  // namespace selfdoc::cli
