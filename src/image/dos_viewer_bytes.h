// The assembled 16-bit viewer as the build embeds it (generated from src/dos/ by nasm).
#pragma once

#include <cstdint>
#include <vector>

namespace selfdoc {

// The flat image from load address 0100h up to the text address (code areas, zeros between them),
// then one word per area, in area order: how many of its bytes the viewer uses.
const std::vector<uint8_t>& assembled_dos_viewer();

}  // namespace selfdoc
