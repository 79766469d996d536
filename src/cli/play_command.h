// The play command's run, open to another player: selfdoc-dosplay takes play's command line and output.
#pragma once

#include <functional>
#include <string>

#include "cli/subcommands.h"
#include "front/headless/player.h"

namespace selfdoc::cli {

// What a player gives: the result, or why there is none to print (play then exits 2 with the reason).
struct PlayRun {
    PlayResult result;
    std::string failure;
};
using PlayRunner = std::function<PlayRun(const DocumentImage&, const PlayOptions&)>;

// selfdoc play with `runner` in place of the C++ viewer's player.
int play_command_with(Args args, const PlayRunner& runner);

}  // namespace selfdoc::cli
