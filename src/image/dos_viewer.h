// The 16-bit viewer that images carry: laying it into an image, and telling which code an image carries.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "layout/document_image.h"

namespace selfdoc {

// One code area of the stored layout (load addresses, end exclusive), and how much of it the
// assembled viewer uses.
struct CodeArea {
    std::string_view name;
    uint16_t start;
    uint16_t end;
    uint16_t used;
    uint16_t size() const { return static_cast<uint16_t>(end - start); }
};

// The areas in address order: the entry stub, the five code areas and action_table.
std::span<const CodeArea> dos_viewer_areas();

// Writes the viewer into every code area of `image`; every other byte stays as it is.
void lay_dos_viewer(DocumentImage& image);

// The version of this viewer when the first code area begins with its tag "SDVIEW" and a version
// byte; nullopt for any other code.
std::optional<uint8_t> dos_viewer_version(const DocumentImage& image);

enum class CarriedCode : uint8_t {
    none,         // every byte of the code areas is zero
    this_viewer,  // the tag of the viewer that selfdoc lays in
    other,        // code from elsewhere: never run by selfdoc
};

CarriedCode carried_code(const DocumentImage& image);

}  // namespace selfdoc
