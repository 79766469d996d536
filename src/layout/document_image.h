// The viewer's one 64 KB segment: program segment prefix, image and every named field at its load address.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace selfdoc {

// A field of the segment, named by its load address. T is the value type the field reads as.
template <typename T>
struct Field {
    uint16_t address;
    static constexpr uint16_t width = sizeof(T);
    constexpr uint16_t end() const { return static_cast<uint16_t>(address + width); }
};

// A fixed-size run of bytes (a text, a table) at its load address.
struct Block {
    uint16_t address;
    uint16_t width;
    constexpr uint16_t end() const { return static_cast<uint16_t>(address + width); }
};

// An InputField record: a maximum-length byte M at `address`, then a buffer of M + 1 bytes.
struct InputFieldAt {
    uint16_t address;
    uint16_t buffer_width;  // M + 1 as the stored layout reserves it
    constexpr uint16_t buffer() const { return static_cast<uint16_t>(address + 1); }
    constexpr uint16_t end() const { return static_cast<uint16_t>(address + 1 + buffer_width); }
};

// One row of the stored layout: a field's name as the code spells it, its load address and its size.
// Image offset = load address - 0100h; file offset = image offset + 40h.
struct LayoutRow {
    std::string_view name;
    uint16_t address;
    uint16_t width;
    constexpr uint16_t end() const { return static_cast<uint16_t>(address + width); }
};

// Every stored data field up to the text, in layout order. An InputField is one row: its maximum-length
// byte and its buffer. The typed fields below are read from this table, and tools iterate it.
inline constexpr std::array layout_table{
    LayoutRow{"banner", 0x010E, 389},
    LayoutRow{"press_key_message", 0x0293, 35},
    LayoutRow{"wrong_mode_message", 0x02B6, 41},
    LayoutRow{"video_segment", 0x02DF, 2},
    LayoutRow{"crt_status_port", 0x02E1, 2},
    LayoutRow{"cell_offset", 0x02E3, 2},
    LayoutRow{"auto_scroll_request", 0x02E5, 1},
    LayoutRow{"quit_pending", 0x02E6, 1},
    LayoutRow{"hide_text", 0x02E7, 1},
    LayoutRow{"pending_marker", 0x02E8, 1},
    LayoutRow{"pending_search", 0x02E9, 1},
    LayoutRow{"restricted_keys", 0x02EA, 1},
    LayoutRow{"direct_video", 0x02EB, 1},
    LayoutRow{"auto_scroll_direction", 0x0968, 1},
    LayoutRow{"action_table", 0x0A6C, 32},
    LayoutRow{"insert_mode", 0x0DA0, 1},
    LayoutRow{"reserved_before_write_prompt", 0x0F50, 4},
    LayoutRow{"write_prompt", 0x0F54, 118},
    LayoutRow{"file_name_field", 0x0FCA, 66},
    LayoutRow{"reserved_before_text_attribute", 0x100C, 1},
    LayoutRow{"text_attribute", 0x100D, 1},
    LayoutRow{"status_line", 0x100E, 80},
    LayoutRow{"reserved_spaces", 0x105E, 39},
    LayoutRow{"key_scan_table", 0x1085, 15},
    LayoutRow{"reserved_before_title", 0x1094, 1},
    LayoutRow{"title_line", 0x1095, 81},
    LayoutRow{"search_pattern_length", 0x10E6, 2},
    LayoutRow{"search_pattern", 0x10E8, 65},
    LayoutRow{"line_number_prompt", 0x1129, 81},
    LayoutRow{"line_number_field", 0x117A, 6},
    LayoutRow{"search_prompt", 0x1180, 81},
    LayoutRow{"top_line", 0x11D1, 2},
    LayoutRow{"column_offset", 0x11D3, 2},
    LayoutRow{"render_row", 0x11D5, 2},
    LayoutRow{"text_length", 0x11D7, 2},
    LayoutRow{"line_count", 0x11D9, 2},
    LayoutRow{"line_table_address", 0x11DB, 2},
    LayoutRow{"stack_area", 0x11DD, 1024},
    LayoutRow{"saved_stack_segment", 0x15DD, 2},
    LayoutRow{"saved_stack_pointer", 0x15DF, 2},
    LayoutRow{"reserved_before_tail", 0x15E1, 4},
    LayoutRow{"command_tail_length", 0x15E5, 1},
    LayoutRow{"command_tail", 0x15E6, 128},
    LayoutRow{"exec_parameter_block", 0x1666, 14},
};

// The viewer's own code between the data: the entry stub, then the areas the layout leaves around its
// data, in address order. A viewer keeps its routines (and work bytes of its own) only here.
inline constexpr std::array code_area_table{
    LayoutRow{"entry_stub", 0x0100, 14},
    LayoutRow{"code_before_direction", 0x02EC, 1660},
    LayoutRow{"code_before_action_table", 0x0969, 259},
    LayoutRow{"code_before_insert_mode", 0x0A8C, 788},
    LayoutRow{"code_before_write_prompt", 0x0DA1, 431},
    LayoutRow{"run_command_code", 0x1674, 244},
};

// Work bytes that both viewers keep in the second code area, in address order.
inline constexpr std::array work_byte_table{
    LayoutRow{"tick_mask", 0x096A, 2},
    LayoutRow{"repeat_guard", 0x096C, 1},
    LayoutRow{"abandoned_drawings", 0x096E, 2},
};

// Places of the segment outside the image's fields: those of the program segment prefix that DOS fills
// in and the run command reads, and the text's first byte (the text's length is the document's).
inline constexpr std::array segment_place_table{
    LayoutRow{"psp_environment_segment", 0x002C, 2},
    LayoutRow{"psp_first_fcb", 0x005C, 16},
    LayoutRow{"psp_second_fcb", 0x006C, 20},
    LayoutRow{"text_address", 0x1768, 0},
};

namespace layout {

// Not constexpr: a lookup that reaches it is no constant, and the field it initialises does not build.
void missing_or_mis_sized_row();

constexpr LayoutRow row(std::string_view name) {
    for (const LayoutRow& r : layout_table)
        if (r.name == name) return r;
    for (const LayoutRow& r : code_area_table)
        if (r.name == name) return r;
    for (const LayoutRow& r : work_byte_table)
        if (r.name == name) return r;
    for (const LayoutRow& r : segment_place_table)
        if (r.name == name) return r;
    missing_or_mis_sized_row();
    return {};
}

template <typename T>
constexpr Field<T> field_named(std::string_view name) {
    const LayoutRow r = row(name);
    if (r.width != sizeof(T)) missing_or_mis_sized_row();
    return Field<T>{r.address};
}

constexpr Block block_named(std::string_view name) {
    const LayoutRow r = row(name);
    return Block{r.address, r.width};
}

constexpr InputFieldAt input_field_named(std::string_view name) {
    const LayoutRow r = row(name);
    return InputFieldAt{r.address, static_cast<uint16_t>(r.width - 1)};
}

// Data rows and code areas, merged in order, tile 0100h up to the text without a gap or an overlap.
constexpr bool tiles_the_image(uint16_t text_start) {
    size_t data = 0, code = 0;
    uint16_t next = 0x0100;
    while (data < layout_table.size() || code < code_area_table.size()) {
        const bool take_code = data == layout_table.size() ||
                               (code < code_area_table.size() && code_area_table[code].address == next);
        const LayoutRow r = take_code ? code_area_table[code++] : layout_table[data++];
        if (r.address != next || r.width == 0) return false;
        next = r.end();
    }
    return next == text_start;
}

}  // namespace layout

namespace psp {
inline constexpr Field<uint16_t> environment_segment = layout::field_named<uint16_t>("psp_environment_segment");
inline constexpr Block first_fcb = layout::block_named("psp_first_fcb");
inline constexpr Block second_fcb = layout::block_named("psp_second_fcb");
inline constexpr uint16_t image_start = 0x0100;
}  // namespace psp

// The fields of the stored layout, typed, at their load addresses. Each says what it holds and who
// changes it while the viewer runs; "stored" means only the image sets it.
namespace field {
// Code: moves the stack into stack_area and calls start_viewer.
inline constexpr Block entry_stub = layout::block_named("entry_stub");
inline constexpr Block banner = layout::block_named("banner");  // stored: text for a listing of the file
inline constexpr Block press_key_message = layout::block_named("press_key_message");    // stored
inline constexpr Block wrong_mode_message = layout::block_named("wrong_mode_message");  // stored
// Segment of the video buffer for direct output: start-up sets it from the video mode.
inline constexpr Field<uint16_t> video_segment = layout::field_named<uint16_t>("video_segment");
// Port whose bit 0 is the retrace bit: start-up sets it from the video mode.
inline constexpr Field<uint16_t> crt_status_port = layout::field_named<uint16_t>("crt_status_port");
// Byte offset of the next direct video write: the output router moves it with the cursor.
inline constexpr Field<uint16_t> cell_offset = layout::field_named<uint16_t>("cell_offset");
// A request for the main loop's checks (scroll_request values): set by the S, B and Z commands,
// cleared by the checks, a marker jump and auto-scroll.
inline constexpr Field<uint8_t> auto_scroll_request = layout::field_named<uint8_t>("auto_scroll_request");
// Nonzero: quit after the drawing. The Q command sets FFh.
inline constexpr Field<uint8_t> quit_pending = layout::field_named<uint8_t>("quit_pending");
// Nonzero: document bytes take their columns but are not written. O sets FFh; N and the main loop's
// keys (all but the Up arrow's slot) set 0.
inline constexpr Field<uint8_t> hide_text = layout::field_named<uint8_t>("hide_text");
// 0, or the marker digit to jump to after the redraw: the digit commands set it, the checks clear it.
inline constexpr Field<uint8_t> pending_marker = layout::field_named<uint8_t>("pending_marker");
// Nonzero: search for search_pattern after the first redraw. Stored only.
inline constexpr Field<uint8_t> pending_search = layout::field_named<uint8_t>("pending_search");
// Nonzero: only F1 to F10 and Esc are taken. P sets 1, R sets 0.
inline constexpr Field<uint8_t> restricted_keys = layout::field_named<uint8_t>("restricted_keys");
// 1: screen output goes straight to video memory. S at the main loop toggles bit 0.
inline constexpr Field<uint8_t> direct_video = layout::field_named<uint8_t>("direct_video");
inline constexpr Block code_before_direction = layout::block_named("code_before_direction");
// The first stretch of code, with the three data items that lie inside it.
inline constexpr Block viewer_code{code_before_direction.address, 3172};
// 0 forward, 1 backward: set by auto-scroll as it starts, read between its steps.
inline constexpr Field<uint8_t> auto_scroll_direction = layout::field_named<uint8_t>("auto_scroll_direction");
inline constexpr Block code_before_action_table = layout::block_named("code_before_action_table");
inline constexpr Block action_table = layout::block_named("action_table");  // stored: an action per key slot
inline constexpr Block code_before_insert_mode = layout::block_named("code_before_insert_mode");
// 0 overwrite, 1 insert: the line editor's Ins key toggles bit 0.
inline constexpr Field<uint8_t> insert_mode = layout::field_named<uint8_t>("insert_mode");
inline constexpr Block code_before_write_prompt = layout::block_named("code_before_write_prompt");
inline constexpr Block reserved_before_write_prompt = layout::block_named("reserved_before_write_prompt");
inline constexpr Block write_prompt = layout::block_named("write_prompt");  // stored
// The T key's file or device name: the line editor edits it.
inline constexpr InputFieldAt file_name_field = layout::input_field_named("file_name_field");
inline constexpr Field<uint8_t> reserved_before_text_attribute =
    layout::field_named<uint8_t>("reserved_before_text_attribute");
// Attribute of document text and of the text window: colour codes change it as they are drawn.
inline constexpr Field<uint8_t> text_attribute = layout::field_named<uint8_t>("text_attribute");
// Row 24: the key help (the F command replaces bytes 0 to 62) and the figures the status step writes.
inline constexpr Block status_line = layout::block_named("status_line");
inline constexpr Block reserved_spaces = layout::block_named("reserved_spaces");
inline constexpr Block key_scan_table = layout::block_named("key_scan_table");  // stored: scan code per slot
inline constexpr Field<uint8_t> reserved_before_title = layout::field_named<uint8_t>("reserved_before_title");
// Row 0: the H command overwrites all of it.
inline constexpr Block title_line = layout::block_named("title_line");
// Length of the last searched pattern: the search sets it.
inline constexpr Field<uint16_t> search_pattern_length = layout::field_named<uint16_t>("search_pattern_length");
// The find pattern: the line editor and the braced search command fill it, a search upper-cases it.
inline constexpr InputFieldAt search_pattern = layout::input_field_named("search_pattern");
inline constexpr Block line_number_prompt = layout::block_named("line_number_prompt");  // stored
// The go-to-line number: the line editor edits it.
inline constexpr InputFieldAt line_number_field = layout::input_field_named("line_number_field");
inline constexpr Block search_prompt = layout::block_named("search_prompt");  // stored
// Document line on row 1: start-up, the movement keys, jumps and scroll commands change it.
inline constexpr Field<int16_t> top_line = layout::field_named<int16_t>("top_line");
// Sideways offset in text bytes: the arrow keys (steps of 20) and a marker jump change it.
inline constexpr Field<int16_t> column_offset = layout::field_named<int16_t>("column_offset");
// Screen row the renderer writes to (low byte): the page redraw and the one-line steps set it.
inline constexpr Field<uint16_t> render_row = layout::field_named<uint16_t>("render_row");
inline constexpr Field<uint16_t> text_length = layout::field_named<uint16_t>("text_length");                // stored
inline constexpr Field<int16_t> line_count = layout::field_named<int16_t>("line_count");                    // stored
inline constexpr Field<uint16_t> line_table_address = layout::field_named<uint16_t>("line_table_address");  // stored
inline constexpr Block stack_area = layout::block_named("stack_area");  // the 16-bit viewer's stack
// The stack as it was before a command ran: the run command saves it.
inline constexpr Field<uint16_t> saved_stack_segment = layout::field_named<uint16_t>("saved_stack_segment");
inline constexpr Field<uint16_t> saved_stack_pointer = layout::field_named<uint16_t>("saved_stack_pointer");
inline constexpr Block reserved_before_tail = layout::block_named("reserved_before_tail");
// The command tail handed to the interpreter: the run command writes both.
inline constexpr Field<uint8_t> command_tail_length = layout::field_named<uint8_t>("command_tail_length");
inline constexpr Block command_tail = layout::block_named("command_tail");
// The program-start parameters: the run command fills in its segment words.
inline constexpr Block exec_parameter_block = layout::block_named("exec_parameter_block");
inline constexpr Block run_command_code = layout::block_named("run_command_code");
inline constexpr uint16_t text_address = layout::row("text_address").address;

// Work bytes inside the second code area, where the program keeps data of its own.
// The auto-scroll period in mask form: auto-scroll sets it at its start, Ins and Del change it.
inline constexpr Field<uint16_t> tick_mask = layout::field_named<uint16_t>("tick_mask");
// 1: the next pass lets view commands do nothing. A command that gives up a drawing sets it; a page
// drawn to its end clears it.
inline constexpr Field<uint8_t> repeat_guard = layout::field_named<uint8_t>("repeat_guard");
// Drawings abandoned and marker requests in a row since a key was read: commands count, a key clears it.
inline constexpr Field<uint16_t> abandoned_drawings = layout::field_named<uint16_t>("abandoned_drawings");
}  // namespace field

// The values of auto_scroll_request.
namespace scroll_request {
inline constexpr uint8_t none = 0x00;
inline constexpr uint8_t forward = 0x01;
inline constexpr uint8_t backward = 0xFF;
inline constexpr uint8_t to_top = 0xFE;  // the Z command: the checks reset it and go home
}  // namespace scroll_request

// Largest L + 2N that keeps the image end, rounded up to a paragraph, a 16-bit address.
inline constexpr uint32_t max_text_and_table = 0xFFF0 - field::text_address;  // 59,528

static_assert(layout::tiles_the_image(field::text_address));
static_assert(field::viewer_code.end() == field::reserved_before_write_prompt.address);
// The work bytes lie one after another inside the second code area.
constexpr bool work_bytes_inside(Block area) {
    uint16_t next = area.address;
    for (const LayoutRow& r : work_byte_table) {
        if (r.address < next) return false;
        next = r.end();
    }
    return next <= area.end();
}
static_assert(work_bytes_inside(field::code_before_action_table));

// The segment. Addresses are 16-bit and wrap inside it, so no address reaches outside.
class DocumentImage {
public:
    static constexpr size_t size = 0x10000;

    uint8_t byte(uint16_t address) const { return memory_[address]; }
    void set_byte(uint16_t address, uint8_t value) { memory_[address] = value; }

    uint16_t word(uint16_t address) const {
        return static_cast<uint16_t>(memory_[address] | memory_[static_cast<uint16_t>(address + 1)] << 8);
    }
    void set_word(uint16_t address, uint16_t value) {
        memory_[address] = static_cast<uint8_t>(value);
        memory_[static_cast<uint16_t>(address + 1)] = static_cast<uint8_t>(value >> 8);
    }

    uint8_t get(Field<uint8_t> f) const { return byte(f.address); }
    uint16_t get(Field<uint16_t> f) const { return word(f.address); }
    int16_t get(Field<int16_t> f) const { return static_cast<int16_t>(word(f.address)); }
    void set(Field<uint8_t> f, uint8_t v) { set_byte(f.address, v); }
    void set(Field<uint16_t> f, uint16_t v) { set_word(f.address, v); }
    void set(Field<int16_t> f, int16_t v) { set_word(f.address, static_cast<uint16_t>(v)); }

    // Every Block and InputField lies below the text, so a span over one never wraps.
    std::span<uint8_t> bytes(Block b) { return {memory_.data() + b.address, b.width}; }
    std::span<const uint8_t> bytes(Block b) const { return {memory_.data() + b.address, b.width}; }

    uint8_t max_length(InputFieldAt f) const { return byte(f.address); }
    std::span<uint8_t> buffer(InputFieldAt f) { return {memory_.data() + f.buffer(), f.buffer_width}; }
    std::span<const uint8_t> buffer(InputFieldAt f) const { return {memory_.data() + f.buffer(), f.buffer_width}; }

    // LineTable entry k: the address where document line k starts (entry N-1: the end of the text).
    uint16_t line_start(int16_t k) const {
        return word(static_cast<uint16_t>(get(field::line_table_address) + 2 * static_cast<uint16_t>(k)));
    }

    std::span<uint8_t> all() { return memory_; }
    std::span<const uint8_t> all() const { return memory_; }

private:
    std::array<uint8_t, size> memory_{};
};

}  // namespace selfdoc
