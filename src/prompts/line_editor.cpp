// The line editor: draws an input field and edits it key by key until Enter or Esc.
#include "prompts/line_editor.h"

#include <algorithm>

#include "base/text_bytes.h"
#include "layout/pc_constants.h"

namespace selfdoc {
namespace {

// One edit in progress: the field, its first cell on the screen, and the index under the cursor.
struct Edit {
    Viewer& v;
    InputFieldAt field;
    CursorPosition start;  // the field's first cell
    uint8_t capacity;      // M
    uint8_t index = 0;     // i, 0 to M

    uint8_t& at(int k) { return v.image.buffer(field)[static_cast<size_t>(k)]; }
    void place_cursor() { v.pc.set_cursor(start.row, static_cast<uint8_t>(start.column + index)); }
};

void redraw(Edit& e) {
    e.v.pc.set_cursor(e.start.row, e.start.column);
    draw_field(e.v, e.field);
    e.place_cursor();
}

// Bytes i + 1 to M move down one place; the terminator's zero comes into the last cell.
void delete_step(Edit& e) {
    for (int k = e.index; k < e.capacity; ++k) e.at(k) = e.at(k + 1);
    redraw(e);
}

void move_left(Edit& e) {
    if (e.index == 0) return;
    if (e.at(e.index) == 0 && e.at(e.index - 1) == ' ') e.at(e.index - 1) = 0;
    --e.index;
    e.place_cursor();
}

void move_right(Edit& e) {
    if (e.index >= e.capacity) return;
    if (e.at(e.index) == 0) e.at(e.index) = ' ';
    ++e.index;
    e.place_cursor();
}

void flip_insert_mode(Edit& e) {
    const uint8_t mode = e.v.image.get(field::insert_mode);
    e.v.image.set(field::insert_mode, static_cast<uint8_t>(mode ^ 1));
}

// Home and End empty the field and put the cursor on its first cell, so what follows is a new entry.
void start_over(Edit& e) {
    clear_field(e.v, e.field);
    e.index = 0;
    redraw(e);
}

void back_space(Edit& e) {
    if (e.index == 0) return;
    --e.index;
    e.place_cursor();
    delete_step(e);
}

// In insert mode bytes i to M - 2 move up one place first, and the last cell's byte is lost.
void type_character(Edit& e, uint8_t character) {
    if (e.v.image.get(field::insert_mode) == 1) {
        for (int k = e.capacity - 1; k > e.index; --k) e.at(k) = e.at(k - 1);
        redraw(e);
    }
    e.at(e.index) = character;
    e.v.pc.write_char_attr(character, field_blank_attribute, 1);
    ++e.index;
    e.place_cursor();
}

// 1Ch to 7Fh are typed: the character as a signed byte is above 1Bh.
bool is_typed(uint8_t character) { return static_cast<int8_t>(character) > pc_key::esc.character; }

// One key that does not end the edit, in the order the keys are told apart.
void edit_key(Edit& e, KeyPress key) {
    switch (key.scan) {
    case pc_key::del.scan: delete_step(e); return;
    case pc_key::left.scan: move_left(e); return;
    case pc_key::right.scan: move_right(e); return;
    case pc_key::ins.scan: flip_insert_mode(e); return;
    case pc_key::home.scan:
    case pc_key::end.scan: start_over(e); return;
    default: break;
    }
    if (key.character == pc_key::bksp.character) back_space(e);
    else if (is_typed(key.character) && e.index < e.capacity) type_character(e, key.character);
}

}  // namespace

uint8_t field_capacity(const DocumentImage& image, InputFieldAt field) {
    return static_cast<uint8_t>(std::min<int>(image.max_length(field), field.buffer_width - 1));
}

KeyPress edit_field(Viewer& v, InputFieldAt field) {
    Edit e{v, field, v.pc.get_cursor(), field_capacity(v.image, field)};
    draw_field(v, field);
    for (;;) {
        const KeyPress key = v.pc.read_key();
        if (key.character == pc_key::esc.character) {
            clear_field(v, field);
            return key;
        }
        if (key.character == pc_key::enter.character) return key;
        edit_key(e, key);
    }
}

void draw_field(Viewer& v, InputFieldAt field) {
    const CursorPosition start = v.pc.get_cursor();
    const uint8_t capacity = field_capacity(v.image, field);
    const auto buffer = v.image.buffer(field);
    v.pc.write_char_attr(' ', field_blank_attribute, capacity);
    for (uint8_t k = 0; k < drawn_length(v.image, field); ++k) {
        v.pc.set_cursor(start.row, static_cast<uint8_t>(start.column + k));
        v.pc.write_char_attr(buffer[k], field_contents_attribute, 1);
    }
    v.pc.set_cursor(start.row, start.column);
}

// The drawn contents end at the first zero byte, at the first carriage return, or at the M-th cell.
uint8_t drawn_length(const DocumentImage& image, InputFieldAt field) {
    const uint8_t capacity = field_capacity(image, field);
    const auto buffer = image.buffer(field);
    uint8_t length = 0;
    while (length < capacity && buffer[length] != 0 && buffer[length] != carriage_return) ++length;
    return length;
}

void clear_field(Viewer& v, InputFieldAt field) {
    const auto buffer = v.image.buffer(field);
    std::fill_n(buffer.begin(), field_capacity(v.image, field), uint8_t{0});
}

}  // namespace selfdoc
