// How the virtual PC maps a DOS file name onto the host: a device or a host path.
#pragma once

#include <cstdint>
#include <string_view>

namespace selfdoc {

enum class DosTarget : uint8_t {
    host_file,    // a host path, relative to the working directory, used as typed
    printer,      // LPT1, LPT2 or PRN: the printer command
    null_device,  // NUL: bytes are discarded
};

// Device names match in any case, with or without an extension ("NUL.TXT", "lpt1.doc") and a trailing
// colon, as DOS takes them.
DosTarget dos_target(std::string_view name);

}  // namespace selfdoc
