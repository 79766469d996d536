// Stored values of a new document: messages, prompts, bars, key table, fields and the run-command block.
#include "image/stored_fields.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "layout/pc_constants.h"
#include "platform/pc.h"

namespace selfdoc {
namespace {

using namespace std::string_view_literals;

// The dollar sign is the end mark of the DOS print-string function 09h, so it is part of the
// stored text and counts towards the field's width.
constexpr auto press_key_text = "\r\nPress any key to continue.......$"sv;
// The leading \a is the bell character, 07h.
constexpr auto wrong_mode_text = "\aWrong video mode, cannot display text\r\n$"sv;
constexpr auto write_prompt_text = "  If you want to write to a file enter the file name.\r\n"
                                   "  If you want to print the file enter LPT1 or LPT2\r\n\n"
                                   "  ENTER: $"sv;
// 18h to 1Bh are CP437's arrows up, down, right and left. The comma after each also ends the
// escape: a hexadecimal digit there would be read as part of it.
constexpr auto status_text =
    "Esc=Quit,T=Write,F=Find,C=Cont,Keys=\x18,\x19,\x1A,\x1B,PgUp,PgDn,Home,End,Row=0000,Col=000 "sv;
// Slots 1 to 15: the view keys, Esc, then T, F, C, N and S and U with Ctrl or Alt held.
constexpr uint8_t key_scans[] = {pc_key::left.scan,        pc_key::right.scan,       pc_key::home.scan,
                                 pc_key::end.scan,         pc_key::esc.scan,         pc_key::pgup.scan,
                                 pc_key::pgdn.scan,        pc_key::down.scan,        pc_key::up.scan,
                                 layout::typing_scan('t'), layout::typing_scan('f'), layout::typing_scan('c'),
                                 layout::typing_scan('n'), layout::typing_scan('s'), layout::typing_scan('u')};

// put copies without a length check, so these checks protect the layout. A longer text would run
// into the next field, and a shorter one would leave bytes of its own field unwritten.
static_assert(press_key_text.size() == field::press_key_message.width);
static_assert(wrong_mode_text.size() == field::wrong_mode_message.width);
static_assert(write_prompt_text.size() == field::write_prompt.width);
static_assert(status_text.size() == field::status_line.width);
static_assert(sizeof key_scans == field::key_scan_table.width);

void put(DocumentImage& image, Block block, std::string_view text) {
    std::copy(text.begin(), text.end(), image.bytes(block).begin());
}

// A prompt row: CR, the words, spaces up to column 78, and the NUL that ends it.
void put_prompt(DocumentImage& image, Block block, std::string_view words) {
    // The blanks go in first and the rest overwrites them. The words may take at most the width
    // less two, for the CR and the NUL: "Enter string:" fills offsets 1 to 13.
    auto out = image.bytes(block);
    std::fill(out.begin(), out.end(), ' ');
    out[0] = '\r';
    std::copy(words.begin(), words.end(), out.begin() + 1);
    out[block.width - 1] = 0;
}

void put_input_field(DocumentImage& image, InputFieldAt f) {
    // The byte at the field's address holds one less than the buffer's width, so a buffer of 20
    // bytes stores 19. The buffer itself starts as zeros.
    image.set_byte(f.address, static_cast<uint8_t>(f.buffer_width - 1));
    const auto buffer = image.buffer(f);
    std::fill(buffer.begin(), buffer.end(), 0);
}

void put_title(DocumentImage& image, std::span<const uint8_t> title) {
    auto out = image.bytes(field::title_line);
    std::fill(out.begin(), out.end(), 0);
    // Clipping to 80 keeps the subtraction below from wrapping when a caller passes a longer
    // title.
    const size_t shown = std::min<size_t>(title.size(), 80);
    // Centred over 80 columns: 10 characters start at column 35, and 11 start at 34, with the odd
    // column left over on the right. The columns around the title stay zero.
    std::copy_n(title.begin(), shown, out.begin() + (80 - shown) / 2);
}

void put_exec_parameter_block(DocumentImage& image) {
    const uint16_t at = field::exec_parameter_block.address;
    // The layout is that of the DOS EXEC call: an environment segment, where 0 means the parent's,
    // then three far pointers, each with its offset before its segment. The segment halves are
    // stored as 0 because the load segment is not known when the file is made.
    const uint16_t words[] = {
        0, field::command_tail_length.address, 0, psp::first_fcb.address, 0, psp::second_fcb.address, 0};
    for (uint16_t i = 0; i < 7; ++i) image.set_word(static_cast<uint16_t>(at + 2 * i), words[i]);
}

}  // namespace

// Every value written here is a default and replaces what the field held, so changes to these
// fields must come afterwards. The text and its table are left alone.
void write_stored_fields(DocumentImage& image, std::span<const uint8_t> title) {
    put(image, field::press_key_message, press_key_text);
    put(image, field::wrong_mode_message, wrong_mode_text);
    image.set(field::video_segment, mono_video_segment);
    image.set(field::crt_status_port, mono_crt_status_port);
    put(image, field::write_prompt, write_prompt_text);
    put_input_field(image, field::file_name_field);
    image.set(field::text_attribute, stored_text_attribute);
    put(image, field::status_line, status_text);
    const auto reserved = image.bytes(field::reserved_spaces);
    std::fill(reserved.begin(), reserved.end(), ' ');
    std::copy(std::begin(key_scans), std::end(key_scans), image.bytes(field::key_scan_table).begin());
    put_title(image, title);
    put_input_field(image, field::search_pattern);
    put_prompt(image, field::line_number_prompt, "Enter line number:");
    put_input_field(image, field::line_number_field);
    put_prompt(image, field::search_prompt, "Enter string:");
    put_exec_parameter_block(image);
}

// The caller must have checked that the text and its table fit behind text_address; neither copy
// nor table is bounded here.
void write_text_and_line_table(DocumentImage& image, std::span<const uint8_t> text) {
    std::copy(text.begin(), text.end(), image.all().begin() + field::text_address);
    write_line_table(image, static_cast<uint16_t>(text.size()));
}

void write_line_table(DocumentImage& image, uint16_t length) {
    const uint8_t* const start = image.all().data() + field::text_address;
    const uint8_t* const end = start + length;
    // The table follows the last text byte directly, without alignment, so it may start at an odd
    // address.
    const auto table = static_cast<uint16_t>(field::text_address + length);
    uint16_t entries = 0;
    // The first line has an entry even when the text is empty, so the count is at least 1.
    image.set_word(table, field::text_address);
    ++entries;
    // Each line starts after a line feed; memchr finds them far faster than a loop over the bytes.
    for (const uint8_t* at = start; at && at < end; ++entries) {
        // For "A\r\nB\r\n" the feeds at offsets 2 and 5 give entries for offsets 3 and 6, the
        // latter pointing just past the text. That makes 3 entries, one more than the line feeds,
        // which is the number pack_image reserves room for.
        at = static_cast<const uint8_t*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
        if (!at) break;
        ++at;
        image.set_word(static_cast<uint16_t>(table + 2 * entries),
                       static_cast<uint16_t>(field::text_address + (at - start)));
    }
    image.set(field::text_length, length);
    // The field is signed, but the cast keeps all 16 bits, and image_file_bytes reads them back as
    // an unsigned word.
    image.set(field::line_count, static_cast<int16_t>(entries));
    image.set(field::line_table_address, table);
}

}  // namespace selfdoc
