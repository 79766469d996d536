// The terminal's description from terminfo (libtinfo): colour count, background erase, key strings.
#include "front/terminal_info.h"

// term.h defines macros with common names (lines, columns, ...): it comes last and stays in this file.
#include <term.h>

namespace selfdoc {

bool load_terminfo(int fd) {
    int status = 0;
    return setupterm(nullptr, fd, &status) == 0 && status == 1;
}

int terminfo_colours() { return cur_term != nullptr ? tigetnum(const_cast<char*>("colors")) : -1; }

bool terminfo_background_erase() { return cur_term != nullptr && tigetflag(const_cast<char*>("bce")) > 0; }

std::optional<std::string> terminfo_string(const char* capability) {
    if (cur_term == nullptr) return std::nullopt;
    const char* value = tigetstr(const_cast<char*>(capability));
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return std::nullopt;
    return std::string(value);
}

}  // namespace selfdoc
