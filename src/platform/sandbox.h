// The sandbox of a virtual PC that runs code nobody vouches for (the 8086 engine): names, output bounds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace selfdoc {

// Bytes a sandboxed PC lets its code write: into one file or printer between its create and its close,
// and into all of them in a run. Past a bound a write takes what is left, as on a full disk.
inline constexpr uint32_t sandbox_file_bytes = 1u << 20;
inline constexpr uint32_t sandbox_run_bytes = 16u << 20;

// The drive the working folder stands for: a name on it may carry its letter ("C:NAME").
inline constexpr char sandbox_drive = 'C';

// The host name, in the working folder, of a DOS file name under the sandbox: the name without the
// working drive's letter. Nothing when the name reaches out of the folder (an absolute path, another
// drive, "..", a separator), which DOS answers as a path not found.
std::optional<std::string> sandboxed_name(std::string_view dos_name);

// What a sandboxed write that a bound cut short records.
std::string sandbox_short_write(bool run_bound);

}  // namespace selfdoc
