// The stored layout pinned to its literal addresses and sizes, and every typed field written in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "layout/document_image.h"

namespace selfdoc {
namespace {

// Pins the document image's stored layout to literal numbers and checks that writes through its
// accessors land where those numbers say. Typed fields, blocks and input fields are reduced to an
// address and a width, so that one table can compare them with values written by hand. Two further
// tests compare the layout's own tables: the data rows by name and order, the code areas by
// position and size. The last test runs a list of small writes, each on a fresh image filled with
// a marker byte, and looks at the target, its neighbours and the whole image.
struct Spot {
    uint16_t address;
    uint16_t width;
};

template <typename T>
Spot spot(Field<T> f) {
    return {f.address, f.width};
}
Spot spot(Block b) { return {b.address, b.width}; }
// An input field gives two rows, and this one is for the byte that holds its maximum length. The
// width is the literal 1 and does not come from the descriptor, so such a row pins the address
// alone.
Spot maximum_of(InputFieldAt f) { return {f.address, 1}; }
// The golden rows put file_name_field's length byte at 0x0FCA and its buffer at 0x0FCB with 65
// bytes, so the buffer ends at 0x100B, just below the next field at 0x100C.
Spot buffer_of(InputFieldAt f) { return {f.buffer(), f.buffer_width}; }

// One expectation: what the code's descriptor says, beside the numbers it must match. A deliberate
// change to the layout needs these numbers changed by hand, since nothing recomputes them.
struct Golden {
    const char* name;
    Spot field;
    uint16_t address;  // load address, as the image's layout gives it
    uint16_t width;
};

// Load addresses and widths written out as numbers, not derived from the code's constants.
const Golden golden[] = {
    {"entry_stub", spot(field::entry_stub), 0x0100, 14},
    {"banner", spot(field::banner), 0x010E, 389},
    {"press_key_message", spot(field::press_key_message), 0x0293, 35},
    {"wrong_mode_message", spot(field::wrong_mode_message), 0x02B6, 41},
    {"video_segment", spot(field::video_segment), 0x02DF, 2},
    {"crt_status_port", spot(field::crt_status_port), 0x02E1, 2},
    {"cell_offset", spot(field::cell_offset), 0x02E3, 2},
    {"auto_scroll_request", spot(field::auto_scroll_request), 0x02E5, 1},
    {"quit_pending", spot(field::quit_pending), 0x02E6, 1},
    {"hide_text", spot(field::hide_text), 0x02E7, 1},
    {"pending_marker", spot(field::pending_marker), 0x02E8, 1},
    {"pending_search", spot(field::pending_search), 0x02E9, 1},
    {"restricted_keys", spot(field::restricted_keys), 0x02EA, 1},
    {"direct_video", spot(field::direct_video), 0x02EB, 1},
    {"viewer_code", spot(field::viewer_code), 0x02EC, 3172},
    {"auto_scroll_direction", spot(field::auto_scroll_direction), 0x0968, 1},
    {"action_table", spot(field::action_table), 0x0A6C, 32},
    {"insert_mode", spot(field::insert_mode), 0x0DA0, 1},
    {"reserved_before_write_prompt", spot(field::reserved_before_write_prompt), 0x0F50, 4},
    {"write_prompt", spot(field::write_prompt), 0x0F54, 118},
    {"file_name_field maximum length", maximum_of(field::file_name_field), 0x0FCA, 1},
    {"file_name_field buffer", buffer_of(field::file_name_field), 0x0FCB, 65},
    {"reserved_before_text_attribute", spot(field::reserved_before_text_attribute), 0x100C, 1},
    {"text_attribute", spot(field::text_attribute), 0x100D, 1},
    {"status_line", spot(field::status_line), 0x100E, 80},
    {"reserved_spaces", spot(field::reserved_spaces), 0x105E, 39},
    {"key_scan_table", spot(field::key_scan_table), 0x1085, 15},
    {"reserved_before_title", spot(field::reserved_before_title), 0x1094, 1},
    {"title_line", spot(field::title_line), 0x1095, 81},
    {"search_pattern_length", spot(field::search_pattern_length), 0x10E6, 2},
    {"search_pattern maximum length", maximum_of(field::search_pattern), 0x10E8, 1},
    {"search_pattern buffer", buffer_of(field::search_pattern), 0x10E9, 64},
    {"line_number_prompt", spot(field::line_number_prompt), 0x1129, 81},
    {"line_number_field maximum length", maximum_of(field::line_number_field), 0x117A, 1},
    {"line_number_field buffer", buffer_of(field::line_number_field), 0x117B, 5},
    {"search_prompt", spot(field::search_prompt), 0x1180, 81},
    {"top_line", spot(field::top_line), 0x11D1, 2},
    {"column_offset", spot(field::column_offset), 0x11D3, 2},
    {"render_row", spot(field::render_row), 0x11D5, 2},
    {"text_length", spot(field::text_length), 0x11D7, 2},
    {"line_count", spot(field::line_count), 0x11D9, 2},
    {"line_table_address", spot(field::line_table_address), 0x11DB, 2},
    {"stack_area", spot(field::stack_area), 0x11DD, 1024},
    {"saved_stack_segment", spot(field::saved_stack_segment), 0x15DD, 2},
    {"saved_stack_pointer", spot(field::saved_stack_pointer), 0x15DF, 2},
    {"reserved_before_tail", spot(field::reserved_before_tail), 0x15E1, 4},
    {"command_tail_length", spot(field::command_tail_length), 0x15E5, 1},
    {"command_tail", spot(field::command_tail), 0x15E6, 128},
    {"exec_parameter_block", spot(field::exec_parameter_block), 0x1666, 14},
    {"run_command_code", spot(field::run_command_code), 0x1674, 244},
    {"text", {field::text_address, 0}, 0x1768, 0},
    {"tick_mask", spot(field::tick_mask), 0x096A, 2},
    {"repeat_guard", spot(field::repeat_guard), 0x096C, 1},
    {"abandoned_drawings", spot(field::abandoned_drawings), 0x096E, 2},
};

// The rows need no order, so the three fields inside the viewer's code can stand after the text
// row. Areas may overlap here: viewer_code runs from 0x02EC for 3172 bytes up to 0x0F50 and so
// encloses auto_scroll_direction, action_table and insert_mode. The text row pins a start only;
// its width is 0 on both sides.
TEST(StoredLayout, EveryFieldLiesAtItsLoadAddressWithItsSize) {
    for (const Golden& g : golden) {
        EXPECT_EQ(g.field.address, g.address) << g.name;
        EXPECT_EQ(g.field.width, g.width) << g.name;
    }
}

// The names a tool prints from the table are the code's names, in layout order.
TEST(StoredLayout, TableRowsAreTheDataFieldsInLayoutOrder) {
    // clang-format off
    const std::vector<std::string> expected = {
        "banner", "press_key_message", "wrong_mode_message", "video_segment", "crt_status_port",
        "cell_offset", "auto_scroll_request", "quit_pending", "hide_text", "pending_marker",
        "pending_search", "restricted_keys", "direct_video", "auto_scroll_direction", "action_table",
        "insert_mode", "reserved_before_write_prompt", "write_prompt", "file_name_field",
        "reserved_before_text_attribute", "text_attribute", "status_line", "reserved_spaces",
        "key_scan_table", "reserved_before_title", "title_line", "search_pattern_length",
        "search_pattern", "line_number_prompt", "line_number_field", "search_prompt", "top_line",
        "column_offset", "render_row", "text_length", "line_count", "line_table_address",
        "stack_area", "saved_stack_segment", "saved_stack_pointer", "reserved_before_tail",
        "command_tail_length", "command_tail", "exec_parameter_block"};
    // clang-format on
    std::vector<std::string> names;
    for (const LayoutRow& row : layout_table) names.emplace_back(row.name);
    // Comparing whole vectors catches a missing, added, renamed or swapped row alike. The code
    // areas, the text, tick_mask, repeat_guard and abandoned_drawings are not among the expected
    // names, so giving one of them a row makes this fail.
    EXPECT_EQ(names, expected);
}

// An area starts where the data before it ends and stops where the next data begins. The direction
// byte at 0x0968 is one byte wide, so code resumes at 0x0969 and runs 0x0A6C - 0x0969 = 259 bytes
// to the action table. The three fields from 0x096A to 0x096F lie within that area and do not
// split it.
TEST(StoredLayout, CodeAreasAreTheGapsBetweenTheData) {
    const Golden areas[] = {
        {"entry_stub", {code_area_table[0].address, code_area_table[0].width}, 0x0100, 14},
        {"code_before_direction", {code_area_table[1].address, code_area_table[1].width}, 0x02EC, 0x0968 - 0x02EC},
        {"code_before_action_table", {code_area_table[2].address, code_area_table[2].width}, 0x0969, 0x0A6C - 0x0969},
        {"code_before_insert_mode", {code_area_table[3].address, code_area_table[3].width}, 0x0A8C, 0x0DA0 - 0x0A8C},
        {"code_before_write_prompt", {code_area_table[4].address, code_area_table[4].width}, 0x0DA1, 0x0F50 - 0x0DA1},
        {"run_command_code", {code_area_table[5].address, code_area_table[5].width}, 0x1674, 0x1768 - 0x1674},
    };
    // ASSERT, not EXPECT: the loop indexes areas with the table's indices, so a longer table must
    // stop the test here rather than read past the array.
    ASSERT_EQ(code_area_table.size(), std::size(areas));
    for (size_t i = 0; i < code_area_table.size(); ++i) {
        EXPECT_EQ(code_area_table[i].name, areas[i].name);
        EXPECT_EQ(areas[i].field.address, areas[i].address) << areas[i].name;
        EXPECT_EQ(areas[i].field.width, areas[i].width) << areas[i].name;
    }
}

// A write through a typed accessor, and the bytes it must leave where.
struct Canary {
    const char* name;
    // Holds its descriptor by value and gets the image when called, so the list of writes can be
    // built before any image exists.
    std::function<void(DocumentImage&)> write;
    uint16_t address;
    std::vector<uint8_t> bytes;
};

// The marker an image is filled with before a write. A canary must not write this value, since
// such a byte would count as unchanged; 0x34, 0x12, 0x81 and 0x3C all differ from it.
constexpr uint8_t untouched = 0xA5;
constexpr uint8_t fill = 0x3C;

// Expects the low byte first: 0x34 at the address and 0x12 one above. Two unlike bytes expose a
// swapped order, which a value such as 0x1212 would hide.
template <typename T>
Canary word_canary(const char* name, Field<T> f) {
    return {name, [f](DocumentImage& m) { m.set(f, static_cast<T>(0x1234)); }, f.address, {0x34, 0x12}};
}
Canary byte_canary(const char* name, Field<uint8_t> f) {
    return {name, [f](DocumentImage& m) { m.set(f, uint8_t{0x81}); }, f.address, {0x81}};
}
// The expected length comes from the block's own width, so a span that is longer or shorter shows
// up. Whether the width itself is right is for the golden table to say.
Canary block_canary(const char* name, Block b) {
    return {name, [b](DocumentImage& m) { std::ranges::fill(m.bytes(b), fill); }, b.address,
            std::vector<uint8_t>(b.width, fill)};
}
// Fills the buffer and leaves the maximum-length byte alone. For search_pattern that byte lies at
// 0x10E8 and the buffer starts at 0x10E9, so the length byte is the very neighbour that must keep
// its marker.
Canary buffer_canary(const char* name, InputFieldAt f) {
    return {name, [f](DocumentImage& m) { std::ranges::fill(m.buffer(f), fill); }, f.buffer(),
            std::vector<uint8_t>(f.buffer_width, fill)};
}

// Extend this list when the layout gains a field, because nothing compares it with layout_table.
// viewer_code and run_command_code have no canary.
std::vector<Canary> canaries() {
    return {
        block_canary("entry_stub", field::entry_stub),
        block_canary("banner", field::banner),
        block_canary("press_key_message", field::press_key_message),
        block_canary("wrong_mode_message", field::wrong_mode_message),
        word_canary("video_segment", field::video_segment),
        word_canary("crt_status_port", field::crt_status_port),
        word_canary("cell_offset", field::cell_offset),
        byte_canary("auto_scroll_request", field::auto_scroll_request),
        byte_canary("quit_pending", field::quit_pending),
        byte_canary("hide_text", field::hide_text),
        byte_canary("pending_marker", field::pending_marker),
        byte_canary("pending_search", field::pending_search),
        byte_canary("restricted_keys", field::restricted_keys),
        byte_canary("direct_video", field::direct_video),
        byte_canary("auto_scroll_direction", field::auto_scroll_direction),
        block_canary("action_table", field::action_table),
        byte_canary("insert_mode", field::insert_mode),
        block_canary("reserved_before_write_prompt", field::reserved_before_write_prompt),
        block_canary("write_prompt", field::write_prompt),
        buffer_canary("file_name_field", field::file_name_field),
        byte_canary("reserved_before_text_attribute", field::reserved_before_text_attribute),
        byte_canary("text_attribute", field::text_attribute),
        block_canary("status_line", field::status_line),
        block_canary("reserved_spaces", field::reserved_spaces),
        block_canary("key_scan_table", field::key_scan_table),
        byte_canary("reserved_before_title", field::reserved_before_title),
        block_canary("title_line", field::title_line),
        word_canary("search_pattern_length", field::search_pattern_length),
        buffer_canary("search_pattern", field::search_pattern),
        block_canary("line_number_prompt", field::line_number_prompt),
        buffer_canary("line_number_field", field::line_number_field),
        block_canary("search_prompt", field::search_prompt),
        word_canary("top_line", field::top_line),
        word_canary("column_offset", field::column_offset),
        word_canary("render_row", field::render_row),
        word_canary("text_length", field::text_length),
        word_canary("line_count", field::line_count),
        word_canary("line_table_address", field::line_table_address),
        block_canary("stack_area", field::stack_area),
        word_canary("saved_stack_segment", field::saved_stack_segment),
        word_canary("saved_stack_pointer", field::saved_stack_pointer),
        block_canary("reserved_before_tail", field::reserved_before_tail),
        byte_canary("command_tail_length", field::command_tail_length),
        block_canary("command_tail", field::command_tail),
        block_canary("exec_parameter_block", field::exec_parameter_block),
        word_canary("tick_mask", field::tick_mask),
        byte_canary("repeat_guard", field::repeat_guard),
        word_canary("abandoned_drawings", field::abandoned_drawings),
    };
}

TEST(StoredLayout, EachTypedWriteLandsInItsFieldAndNowhereElse) {
    for (const Canary& c : canaries()) {
        // A new image for each canary, so that no earlier write can hide or cause a difference.
        auto image = std::make_unique<DocumentImage>();
        std::ranges::fill(image->all(), untouched);
        c.write(*image);
        // The first address past the write: top_line at 0x11D1 with two bytes gives 0x11D3, where
        // column_offset begins.
        const size_t end = c.address + c.bytes.size();
        EXPECT_EQ(image->byte(static_cast<uint16_t>(c.address - 1)), untouched) << c.name << ": byte before";
        EXPECT_EQ(image->byte(static_cast<uint16_t>(end)), untouched) << c.name << ": byte after";
        // The image is indexed by load address, so the address serves as the offset with no base
        // taken off.
        const auto inside = image->all().subspan(c.address, c.bytes.size());
        EXPECT_EQ(std::vector<uint8_t>(inside.begin(), inside.end()), c.bytes) << c.name;
        // When the bytes inside are right they all differ from the marker, so a count equal to
        // their number leaves none changed elsewhere, however far from the field.
        const auto changed = std::ranges::count_if(image->all(), [](uint8_t b) { return b != untouched; });
        EXPECT_EQ(static_cast<size_t>(changed), c.bytes.size()) << c.name << ": bytes changed elsewhere";
    }
}

}  // namespace
}  // namespace selfdoc
