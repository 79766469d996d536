// The viewer's one 64 KB segment: program segment prefix, image and every named field at its load address.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace selfdoc {

// A field of the segment, named by its load address. T is the value type the field reads as.
template <typename T>
struct Field {
    uint16_t address;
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

namespace psp {
inline constexpr Field<uint16_t> environment_segment{0x002C};
inline constexpr Block first_fcb{0x005C, 16};
inline constexpr Block second_fcb{0x006C, 20};
inline constexpr uint16_t image_start = 0x0100;
}  // namespace psp

// Load addresses of the stored layout. Image offset = load address - 0100h; file offset = image offset + 40h.
namespace field {
inline constexpr Block entry_stub{0x0100, 14};
inline constexpr Block banner{0x010E, 389};
inline constexpr Block press_key_message{0x0293, 35};
inline constexpr Block wrong_mode_message{0x02B6, 41};
inline constexpr Field<uint16_t> video_segment{0x02DF};
inline constexpr Field<uint16_t> crt_status_port{0x02E1};
inline constexpr Field<uint16_t> cell_offset{0x02E3};
inline constexpr Field<uint8_t> auto_scroll_request{0x02E5};
inline constexpr Field<uint8_t> quit_pending{0x02E6};
inline constexpr Field<uint8_t> hide_text{0x02E7};
inline constexpr Field<uint8_t> pending_marker{0x02E8};
inline constexpr Field<uint8_t> pending_search{0x02E9};
inline constexpr Field<uint8_t> restricted_keys{0x02EA};
inline constexpr Field<uint8_t> direct_video{0x02EB};
inline constexpr Block viewer_code{0x02EC, 3172};
inline constexpr Field<uint8_t> auto_scroll_direction{0x0968};
inline constexpr Block action_table{0x0A6C, 32};
inline constexpr Field<uint8_t> insert_mode{0x0DA0};
inline constexpr Block reserved_before_write_prompt{0x0F50, 4};
inline constexpr Block write_prompt{0x0F54, 118};
inline constexpr InputFieldAt file_name_field{0x0FCA, 65};
inline constexpr Field<uint8_t> reserved_before_text_attribute{0x100C};
inline constexpr Field<uint8_t> text_attribute{0x100D};
inline constexpr Block status_line{0x100E, 80};
inline constexpr Block reserved_spaces{0x105E, 39};
inline constexpr Block key_scan_table{0x1085, 15};
inline constexpr Field<uint8_t> reserved_before_title{0x1094};
inline constexpr Block title_line{0x1095, 81};
inline constexpr Field<uint16_t> search_pattern_length{0x10E6};
inline constexpr InputFieldAt search_pattern{0x10E8, 64};
inline constexpr Block line_number_prompt{0x1129, 81};
inline constexpr InputFieldAt line_number_field{0x117A, 5};
inline constexpr Block search_prompt{0x1180, 81};
inline constexpr Field<int16_t> top_line{0x11D1};
inline constexpr Field<int16_t> column_offset{0x11D3};
inline constexpr Field<uint16_t> render_row{0x11D5};
inline constexpr Field<uint16_t> text_length{0x11D7};
inline constexpr Field<int16_t> line_count{0x11D9};
inline constexpr Field<uint16_t> line_table_address{0x11DB};
inline constexpr Block stack_area{0x11DD, 1024};
inline constexpr Field<uint16_t> saved_stack_segment{0x15DD};
inline constexpr Field<uint16_t> saved_stack_pointer{0x15DF};
inline constexpr Block reserved_before_tail{0x15E1, 4};
inline constexpr Field<uint8_t> command_tail_length{0x15E5};
inline constexpr Block command_tail{0x15E6, 128};
inline constexpr Block exec_parameter_block{0x1666, 14};
inline constexpr Block run_command_code{0x1674, 244};
inline constexpr uint16_t text_address = 0x1768;

// Work bytes of this viewer inside the first code area, where the program keeps data of its own.
inline constexpr Field<uint16_t> tick_mask{0x096A};          // auto-scroll period in mask form
inline constexpr Field<uint8_t> repeat_guard{0x096C};        // 1: the next pass lets view commands do nothing
inline constexpr Field<uint16_t> abandoned_drawings{0x096E}; // drawings abandoned and marker requests
                                                             // in a row since a key was read
}  // namespace field

// Largest L + 2N that keeps the image end, rounded up to a paragraph, a 16-bit address.
inline constexpr uint32_t max_text_and_table = 0xFFF0 - field::text_address;  // 59,528

// The fixed layout above is contiguous and ends where the text begins.
static_assert(field::banner.address == field::entry_stub.end());
static_assert(field::press_key_message.address == field::banner.end());
static_assert(field::wrong_mode_message.address == field::press_key_message.end());
static_assert(field::video_segment.address == field::wrong_mode_message.end());
static_assert(field::viewer_code.address == field::direct_video.address + 1);
static_assert(field::reserved_before_write_prompt.address == field::viewer_code.end());
static_assert(field::write_prompt.address == field::reserved_before_write_prompt.end());
static_assert(field::file_name_field.address == field::write_prompt.end());
static_assert(field::reserved_before_text_attribute.address == field::file_name_field.end());
static_assert(field::status_line.address == field::text_attribute.address + 1);
static_assert(field::reserved_spaces.address == field::status_line.end());
static_assert(field::key_scan_table.address == field::reserved_spaces.end());
static_assert(field::reserved_before_title.address == field::key_scan_table.end());
static_assert(field::title_line.address == field::reserved_before_title.address + 1);
static_assert(field::search_pattern_length.address == field::title_line.end());
static_assert(field::search_pattern.address == field::search_pattern_length.address + 2);
static_assert(field::line_number_prompt.address == field::search_pattern.end());
static_assert(field::line_number_field.address == field::line_number_prompt.end());
static_assert(field::search_prompt.address == field::line_number_field.end());
static_assert(field::top_line.address == field::search_prompt.end());
static_assert(field::stack_area.address == field::line_table_address.address + 2);
static_assert(field::saved_stack_segment.address == field::stack_area.end());
static_assert(field::command_tail_length.address == field::reserved_before_tail.end());
static_assert(field::command_tail.address == field::command_tail_length.address + 1);
static_assert(field::exec_parameter_block.address == field::command_tail.end());
static_assert(field::run_command_code.address == field::exec_parameter_block.end());
static_assert(field::text_address == field::run_command_code.end());
static_assert(field::tick_mask.address > field::auto_scroll_direction.address &&
              field::abandoned_drawings.address + 2 <= field::action_table.address);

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
