// Reading the option values that several commands share.
#include "cli/option_values.h"

#include <limits>

namespace selfdoc::cli {

// Turns option values shared by several commands into stored settings. Each function tests the
// value before narrowing or storing it, so a refused one leaves the target unchanged, and returns
// the usage error, or an empty string on success.
std::string take_video_mode(PlayOptions& options, const std::string& value) {
    const auto mode = number_value(value);
    if (!mode || *mode > 0xFF) return "--mode: '" + value + "' is not a number from 0 to 255";
    options.video_mode = static_cast<uint8_t>(*mode);
    return {};
}

std::string take_max_ticks(PlayOptions& options, const std::string& value) {
    const auto ticks = number_value(value);
    if (!ticks || *ticks > std::numeric_limits<uint32_t>::max())
        return "--max-ticks: '" + value + "' is not a tick count";
    options.max_ticks = static_cast<uint32_t>(*ticks);
    return {};
}

std::string take_tab_stop(int& tab_stop, const std::string& value) {
    const auto stop = number_value(value);
    if (!stop || *stop > 80) return "--tabs: '" + value + "' is not a tab stop from 0 to 80";
    tab_stop = static_cast<int>(*stop);
    return {};
}

std::string take_text_reading(bool& chosen, bool other) {
    // Each switch passes the other's flag here, so whichever comes second is refused; repeating
    // the same one is accepted.
    if (other) return "--plain and --markup: give one of them";
    chosen = true;
    return {};
}

}  // namespace selfdoc::cli
