// The commands that act beyond setting one flag, each given the position of its letter and its column.
#pragma once

#include "commands/embedded_commands.h"

namespace selfdoc {

using CommandHandler = CommandResult (*)(Viewer& v, uint16_t letter, uint8_t column);

// U, D, T, X and "{": they move the view or start something, and give up the drawing.
CommandResult scroll_back_command(Viewer& v, uint16_t letter, uint8_t column);
CommandResult scroll_forward_command(Viewer& v, uint16_t letter, uint8_t column);
CommandResult top_command(Viewer& v, uint16_t letter, uint8_t column);
CommandResult run_command_command(Viewer& v, uint16_t letter, uint8_t column);
CommandResult search_command(Viewer& v, uint16_t letter, uint8_t column);

// Z and 0 to 9: requests that move the view once the page is drawn.
CommandResult home_request_command(Viewer& v, uint16_t letter, uint8_t column);
CommandResult marker_command(Viewer& v, uint16_t letter, uint8_t column);

// W, H and F.
CommandResult wait_command(Viewer& v, uint16_t letter, uint8_t column);
CommandResult title_command(Viewer& v, uint16_t letter, uint8_t column);
CommandResult key_help_command(Viewer& v, uint16_t letter, uint8_t column);

// The byte after a command's letter, where its argument or the rest of the line begins.
constexpr uint16_t after_letter(uint16_t letter) { return static_cast<uint16_t>(letter + 1); }

// Drawing goes on at `position`.
constexpr CommandResult go_on(uint16_t position) { return {RenderOutcome::continue_drawing, position}; }

}  // namespace selfdoc
