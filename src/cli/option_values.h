// The values that several subcommands' options share, read in one way: numbers, video modes, tick limits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "front/player.h"
#include "image/number_text.h"

namespace selfdoc::cli {

// Each takes an option's value into `options`; the usage error, empty when the value is good.
std::string take_video_mode(PlayOptions& options, const std::string& value);
std::string take_max_ticks(PlayOptions& options, const std::string& value);
// --tabs N: the tab stop, 0 (tabs kept as they are) to 80.
std::string take_tab_stop(int& tab_stop, const std::string& value);

}  // namespace selfdoc::cli
