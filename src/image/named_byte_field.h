// A one-byte field of the segment known by its layout name, for the tables that show or set fields by name.
#pragma once

#include <cstdint>
#include <string_view>

#include "layout/document_image.h"

namespace selfdoc {

struct NamedByteField {
    std::string_view name;
    Field<uint8_t> field;
};

// The layout table's field called `name`; a name it lacks, or a field of another size, does not build.
consteval NamedByteField byte_field_named(std::string_view name) { return {name, layout::field_named<uint8_t>(name)}; }

}  // namespace selfdoc
