// What the sessions look up on the host: a program on PATH, a key string of the sessions' terminal type.
// (term.h defines macros such as `columns`, so it comes last, and stays out of the session's own source.)
#include "pty_session.h"

#include <algorithm>
#include <cstdlib>
#include <term.h>
#include <unistd.h>

namespace selfdoc::test {

std::string terminfo_string(const char* capability) {
    static const bool loaded = [] {
        int error = 0;
        return setupterm(session_terminal_type, -1, &error) == 0;
    }();
    if (!loaded) return {};
    const char* value = tigetstr(capability);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    return value;
}

std::string find_program(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

}  // namespace selfdoc::test
