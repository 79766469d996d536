// Placeholder until the image commands land.
#include <cstdio>

#include "cli/subcommands.h"

namespace selfdoc::cli {

int pack_command(Args) { std::fputs("selfdoc: pack is not built yet\n", stderr); return exit_usage; }
int unpack_command(Args) { std::fputs("selfdoc: unpack is not built yet\n", stderr); return exit_usage; }
int info_command(Args) { std::fputs("selfdoc: info is not built yet\n", stderr); return exit_usage; }

}  // namespace selfdoc::cli
