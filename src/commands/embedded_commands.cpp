// The command interpreter: the command letter after "~/" looked up in the table of commands.
#include "commands/embedded_commands.h"

#include <algorithm>
#include <array>

#include "base/text_bytes.h"
#include "commands/command_handlers.h"

namespace selfdoc {
namespace {

// Commands that only set one flag or request for the renderer or the main loop.
struct FlagCommand {
    uint8_t letter;
    Field<uint8_t> flag;
    uint8_t value;
};

// Letters match in upper case only. S and B write the same field, so the later one drawn wins; O
// and N, and P and R, are pairs that set and clear one flag.
constexpr std::array flag_commands = {
    FlagCommand{'S', field::auto_scroll_request, scroll_request::forward},
    FlagCommand{'B', field::auto_scroll_request, scroll_request::backward},
    FlagCommand{'Q', field::quit_pending, 0xFF},
    FlagCommand{'O', field::hide_text, 0xFF},
    FlagCommand{'N', field::hide_text, 0x00},
    FlagCommand{'P', field::restricted_keys, 0x01},
    FlagCommand{'R', field::restricted_keys, 0x00},
};

struct ActingCommand {
    uint8_t letter;
    CommandHandler run;
};

// No letter here may also stand in flag_commands, which is searched first and would hide the
// handler.
constexpr std::array acting_commands = {
    ActingCommand{'U', scroll_back_command},   ActingCommand{'D', scroll_forward_command},
    ActingCommand{'T', top_command},           ActingCommand{'Z', home_request_command},
    ActingCommand{'W', wait_command},          ActingCommand{'H', title_command},
    ActingCommand{'F', key_help_command},      ActingCommand{'X', run_command_command},
    ActingCommand{open_brace, search_command},
};

}  // namespace

// Searches the same two tables as run_embedded_command, so a new entry is known to both. Digits
// stand in neither table and need their own test in each function.
bool names_a_command(uint8_t letter) {
    const auto named = [letter](const auto& command) { return command.letter == letter; };
    return std::any_of(flag_commands.begin(), flag_commands.end(), named) ||
           std::any_of(acting_commands.begin(), acting_commands.end(), named) || is_digit(letter);
}

CommandResult run_embedded_command(Viewer& v, uint16_t position, uint8_t column) {
    // At the end of the text nothing is consumed: the position goes back unchanged and no byte
    // beyond it is taken for a letter.
    if (position >= text_end(v.image)) return go_on(position);
    const uint8_t letter = v.image.byte(position);
    const uint16_t next = after_letter(position);
    for (const FlagCommand& command : flag_commands) {
        if (command.letter != letter) continue;
        v.image.set(command.flag, command.value);
        return go_on(next);
    }
    // The handler gets the letter's own position, not `next`, because it finds its argument from
    // there and decides where reading goes on and whether drawing continues.
    for (const ActingCommand& command : acting_commands)
        if (command.letter == letter) return command.run(v, position, column);
    if (is_digit(letter)) return marker_command(v, position, column);
    return go_on(next);  // no command: the byte is taken and nothing happens
}

}  // namespace selfdoc
