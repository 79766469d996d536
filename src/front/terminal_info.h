// The terminal's description from terminfo (libtinfo): colour count, background erase, key strings.
#pragma once

#include <optional>
#include <string>

namespace selfdoc {

// Loads the description of $TERM for the terminal on `fd`; false when there is none.
bool load_terminfo(int fd);
int terminfo_colours();               // "colors"; -1 when not given
bool terminfo_background_erase();     // "bce"
std::optional<std::string> terminfo_string(const char* capability);

}  // namespace selfdoc
