// The sandbox's rules for DOS file names and the bounds of what its code may write.
#include "platform/sandbox.h"

#include <cctype>

namespace selfdoc {
namespace {

// "X:" at the start of a name: the drive letter, upper case.
std::optional<char> drive_of(std::string_view name) {
    if (name.size() < 2 || name[1] != ':' || !std::isalpha(static_cast<unsigned char>(name[0]))) return std::nullopt;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
}

}  // namespace

std::optional<std::string> sandboxed_name(std::string_view dos_name) {
    if (const std::optional<char> drive = drive_of(dos_name)) {
        if (*drive != sandbox_drive) return std::nullopt;
        dos_name.remove_prefix(2);
    }
    if (dos_name == ".." || dos_name.find_first_of("/\\") != std::string_view::npos) return std::nullopt;
    return std::string(dos_name);
}

std::string sandbox_short_write(bool run_bound) {
    return run_bound ? "short write: a run may write 16 MiB in all" : "short write: a file may take 1 MiB";
}

}  // namespace selfdoc
