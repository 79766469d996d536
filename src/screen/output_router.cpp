// The output router: set position and write one cell, to the BIOS or straight into the video buffer; rows in runs.
#include "screen/screen.h"

namespace selfdoc {
namespace {

bool direct_output(const Viewer& v) { return v.image.get(field::direct_video) == 1; }

// One cell stored between two edges of the retrace signal, with interrupts off for the store.
void store_cell_in_retrace(Viewer& v, uint8_t character, uint8_t attribute) {
    const uint16_t port = v.image.get(field::crt_status_port);
    while (v.pc.read_crt_status(port) & 1) {
    }
    v.pc.disable_interrupts();
    while (!(v.pc.read_crt_status(port) & 1)) {
    }
    const auto cell = static_cast<uint16_t>(character | attribute << 8);
    v.pc.store_video_word(v.image.get(field::video_segment), v.image.get(field::cell_offset), cell);
    v.pc.enable_interrupts();
}

}  // namespace

void routed_set_cursor(Viewer& v, uint8_t row, uint8_t column) {
    if (direct_output(v))
        v.image.set(field::cell_offset, static_cast<uint16_t>((row * 80 + column) * 2));
    else
        v.pc.set_cursor(row, column);
}

void routed_write_char_attr(Viewer& v, uint8_t character, uint8_t attribute) {
    if (direct_output(v))
        store_cell_in_retrace(v, character, attribute);
    else
        v.pc.write_char_attr(character, attribute, 1);
}

void RowCells::start_column(uint8_t column) {
    if (direct_output(v_)) {
        flush();
        routed_set_cursor(v_, row_, column);
        return;
    }
    column_ = column;
    cursor_pending_ = true;
}

void RowCells::put(uint8_t character, uint8_t attribute) {
    if (direct_output(v_) || !cursor_pending_) {
        // Direct output, or a command moved the cursor since the column started: the cell goes where it is.
        flush();
        routed_write_char_attr(v_, character, attribute);
        return;
    }
    if (run_length_ == screen_columns || (run_length_ > 0 && run_start_ + run_length_ != column_)) flush();
    if (run_length_ == 0) run_start_ = column_;
    uint8_t* cell = run_.data() + run_length_++ * cell_bytes;
    cell[0] = character;
    cell[1] = attribute;
}

void RowCells::put_run(uint8_t column, std::span<const uint8_t> characters, uint8_t attribute) {
    if (direct_output(v_) || characters.size() > screen_columns) {
        for (size_t i = 0; i < characters.size(); ++i) {
            start_column(static_cast<uint8_t>(column + i));
            put(characters[i], attribute);
        }
        return;
    }
    if (characters.empty()) return;
    if (run_length_ + characters.size() > screen_columns || (run_length_ > 0 && run_start_ + run_length_ != column)) flush();
    if (run_length_ == 0) run_start_ = column;
    uint8_t* cell = run_.data() + run_length_ * cell_bytes;
    for (const uint8_t character : characters) {
        *cell++ = character;
        *cell++ = attribute;
    }
    run_length_ = static_cast<uint8_t>(run_length_ + characters.size());
    column_ = static_cast<uint8_t>(column + characters.size() - 1);
    cursor_pending_ = true;
}

void RowCells::before_pc_call() {
    flush();
    if (cursor_pending_) v_.pc.set_cursor(row_, column_);
    cursor_pending_ = false;
}

void RowCells::finish() { before_pc_call(); }

void RowCells::flush() {
    if (run_length_ == 0) return;
    v_.pc.write_cells(row_, run_start_, std::span<const uint8_t>(run_.data(), run_length_ * cell_bytes));
    run_length_ = 0;
}

}  // namespace selfdoc
