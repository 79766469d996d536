// The assembled 16-bit viewer laid into the code areas, and the tag that identifies it.
#include "image/dos_viewer.h"

#include <algorithm>
#include <array>
#include <vector>

#include "image/dos_viewer_bytes.h"

namespace selfdoc {
namespace {

constexpr std::string_view viewer_tag = "SDVIEW";

// The areas as the stored layout leaves them between its fields; the work bytes at 096Ah-096Fh
// stay outside, the same for both viewers.
struct AreaBounds {
    std::string_view name;
    uint16_t start;
    uint16_t end;
};

constexpr std::array<AreaBounds, 7> area_bounds = {{
    {"entry stub", field::entry_stub.address, field::entry_stub.end()},
    {"viewer code", field::viewer_code.address, field::auto_scroll_direction.address},
    {"viewer code", static_cast<uint16_t>(field::abandoned_drawings.address + 2), field::action_table.address},
    {"action_table", field::action_table.address, field::action_table.end()},
    {"viewer code", field::action_table.end(), field::insert_mode.address},
    {"viewer code", static_cast<uint16_t>(field::insert_mode.address + 1), field::reserved_before_write_prompt.address},
    {"run command", field::run_command_code.address, field::run_command_code.end()},
}};

constexpr size_t flat_image_size = field::text_address - psp::image_start;

// The used-bytes word of area `i`, stored behind the flat image.
uint16_t used_bytes(const std::vector<uint8_t>& assembled, size_t i) {
    const size_t at = flat_image_size + 2 * i;
    if (at + 1 >= assembled.size()) return 0;
    return static_cast<uint16_t>(assembled[at] | assembled[at + 1] << 8);
}

std::array<CodeArea, area_bounds.size()> measured_areas() {
    const auto& assembled = assembled_dos_viewer();
    std::array<CodeArea, area_bounds.size()> areas{};
    for (size_t i = 0; i < area_bounds.size(); ++i)
        areas[i] = {area_bounds[i].name, area_bounds[i].start, area_bounds[i].end, used_bytes(assembled, i)};
    return areas;
}

bool all_zero(const DocumentImage& image, const AreaBounds& area) {
    for (uint32_t a = area.start; a < area.end; ++a)
        if (image.byte(static_cast<uint16_t>(a)) != 0) return false;
    return true;
}

}  // namespace

std::span<const CodeArea> dos_viewer_areas() {
    static const auto areas = measured_areas();
    return areas;
}

// Each area as one copy of the assembled bytes, then zeros where the assembled viewer ends before the
// area does: every text packed on the fly lays it, so it is not done byte by byte.
void lay_dos_viewer(DocumentImage& image) {
    const auto& assembled = assembled_dos_viewer();
    const auto segment = image.all();
    for (const AreaBounds& area : area_bounds) {
        const size_t from = area.start - psp::image_start, to = area.end - psp::image_start;
        const size_t laid = std::clamp(assembled.size(), from, to) - from;
        std::copy_n(assembled.begin() + static_cast<std::ptrdiff_t>(from), laid, segment.begin() + area.start);
        std::fill(segment.begin() + area.start + static_cast<std::ptrdiff_t>(laid), segment.begin() + area.end,
                  uint8_t{0});
    }
}

std::optional<uint8_t> dos_viewer_version(const DocumentImage& image) {
    const uint16_t tag = field::viewer_code.address;
    for (size_t i = 0; i < viewer_tag.size(); ++i)
        if (image.byte(static_cast<uint16_t>(tag + i)) != static_cast<uint8_t>(viewer_tag[i])) return std::nullopt;
    return image.byte(static_cast<uint16_t>(tag + viewer_tag.size()));
}

CarriedCode carried_code(const DocumentImage& image) {
    if (dos_viewer_version(image)) return CarriedCode::this_viewer;
    const bool empty = std::all_of(area_bounds.begin(), area_bounds.end(),
                                   [&](const AreaBounds& a) { return all_zero(image, a); });
    return empty ? CarriedCode::none : CarriedCode::other;
}

}  // namespace selfdoc
