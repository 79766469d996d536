// The output router: set position and write one cell, to the BIOS or straight into the video buffer; rows in runs.
#include "screen/screen.h"

namespace selfdoc {
namespace {

bool direct_output(const Viewer& v) { return v.image.get(field::direct_video) == 1; }

uint16_t cell_offset_of(uint8_t row, uint8_t column) { return static_cast<uint16_t>((row * 80 + column) * 2); }

// Direct output's cells from byte `offset` of the video buffer on, each stored between two edges of the
// retrace signal with interrupts off for the store.
void store_direct(Viewer& v, uint16_t offset, std::span<const uint8_t> cells) {
    v.pc.store_cells_in_retrace(v.image.get(field::crt_status_port), v.image.get(field::video_segment), offset, cells);
}

}  // namespace

void routed_set_cursor(Viewer& v, uint8_t row, uint8_t column) {
    if (direct_output(v))
        v.image.set(field::cell_offset, cell_offset_of(row, column));
    else
        v.pc.set_cursor(row, column);
}

void routed_write_char_attr(Viewer& v, uint8_t character, uint8_t attribute) {
    if (direct_output(v)) {
        const std::array<uint8_t, cell_bytes> cell{character, attribute};
        store_direct(v, v.image.get(field::cell_offset), cell);
    } else {
        v.pc.write_char_attr(character, attribute, 1);
    }
}

void RowCells::start_column(uint8_t column) {
    if (direct_output(v_)) return routed_set_cursor(v_, row_, column);
    column_ = column;
    cursor_pending_ = true;
}

void RowCells::put(uint8_t character, uint8_t attribute) {
    if (direct_output(v_)) {
        const uint16_t offset = v_.image.get(field::cell_offset);
        if (!extends_run(true, offset, 1)) flush();
        append(true, offset, std::array<uint8_t, 1>{character}, attribute);
        return;
    }
    if (!cursor_pending_) {
        // A command moved the cursor since the column started: the cell goes where it is.
        flush();
        routed_write_char_attr(v_, character, attribute);
        return;
    }
    if (!extends_run(false, column_, 1)) flush();
    append(false, column_, std::array<uint8_t, 1>{character}, attribute);
}

void RowCells::put_run(uint8_t column, std::span<const uint8_t> characters, uint8_t attribute) {
    if (characters.empty()) return;
    const bool direct = direct_output(v_);
    // Longer runs, and by direct output runs whose columns would wrap past 255, go cell by cell.
    if (characters.size() > screen_columns || (direct && column + characters.size() > 0x100)) {
        for (size_t i = 0; i < characters.size(); ++i) {
            start_column(static_cast<uint8_t>(column + i));
            put(characters[i], attribute);
        }
        return;
    }
    const auto last = static_cast<uint8_t>(column + characters.size() - 1);
    const uint16_t place = direct ? cell_offset_of(row_, column) : column;
    if (!extends_run(direct, place, characters.size())) flush();
    append(direct, place, characters, attribute);
    // The position each cell's own start_column would have left.
    if (direct) {
        v_.image.set(field::cell_offset, cell_offset_of(row_, last));
        return;
    }
    column_ = last;
    cursor_pending_ = true;
}

void RowCells::before_pc_call() {
    flush();
    if (cursor_pending_) v_.pc.set_cursor(row_, column_);
    cursor_pending_ = false;
}

void RowCells::finish() { before_pc_call(); }

// A run is cells that follow one another: columns through the BIOS, byte offsets two apart by direct output.
bool RowCells::extends_run(bool direct, uint16_t place, size_t cells) const {
    if (run_length_ == 0) return true;
    const auto next = static_cast<uint16_t>(run_start_ + run_length_ * (direct ? cell_bytes : 1));
    return run_is_direct_ == direct && run_length_ + cells <= screen_columns && next == place;
}

// Adds the characters, all in `attribute`, to the run, which begins at `place` when it is empty.
void RowCells::append(bool direct, uint16_t place, std::span<const uint8_t> characters, uint8_t attribute) {
    if (run_length_ == 0) {
        run_start_ = place;
        run_is_direct_ = direct;
    }
    uint8_t* cell = run_.data() + run_length_ * cell_bytes;
    for (const uint8_t character : characters) {
        *cell++ = character;
        *cell++ = attribute;
    }
    run_length_ = static_cast<uint8_t>(run_length_ + characters.size());
}

void RowCells::flush() {
    if (run_length_ == 0) return;
    const std::span<const uint8_t> cells(run_.data(), run_length_ * cell_bytes);
    if (run_is_direct_)
        store_direct(v_, run_start_, cells);
    else
        v_.pc.write_cells(row_, static_cast<uint8_t>(run_start_), cells);
    run_length_ = 0;
}

}  // namespace selfdoc
