// The output router: set position and write one cell, to the BIOS or straight into the video buffer; rows in runs.
#include "screen/screen.h"

namespace selfdoc {
namespace {

bool direct_output(const Viewer& v) { return v.image.get(field::direct_video) == 1; }

// The byte of video memory where the cell at (row, column) begins.
uint16_t cell_offset_of(uint8_t row, uint8_t column) {
    return static_cast<uint16_t>((row * screen_columns + column) * cell_bytes);
}

// Direct output's cells from byte `offset` of the video buffer on, each stored between two edges of the
// retrace signal with interrupts off for the store.
void store_direct(Viewer& v, uint16_t offset, std::span<const uint8_t> cells) {
    v.pc.store_cells_in_retrace(v.image.get(field::crt_status_port), v.image.get(field::video_segment), offset, cells);
}

// The characters as cells in `attribute`, as video memory holds them.
void fill_cells(uint8_t* cells, std::span<const uint8_t> characters, uint8_t attribute) {
    for (size_t i = 0; i < characters.size(); ++i) {
        cells[i * cell_bytes] = characters[i];
        cells[i * cell_bytes + 1] = attribute;
    }
}

}  // namespace

void routed_set_cursor(Viewer& v, uint8_t row, uint8_t column) {
    if (direct_output(v)) v.image.set(field::cell_offset, cell_offset_of(row, column));
    else v.pc.set_cursor(row, column);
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
    if (direct_output(v_))
        return put_direct(v_.image.get(field::cell_offset), std::array<uint8_t, 1>{character}, attribute);
    if (!cursor_pending_) {
        // A command moved the cursor since the column started: the cell goes where it is.
        flush();
        routed_write_char_attr(v_, character, attribute);
        return;
    }
    if (run_is_direct_ || run_length_ == screen_columns || (run_length_ > 0 && run_start_ + run_length_ != column_))
        flush();
    if (run_length_ == 0) run_start_ = column_;
    uint8_t* cell = run_.data() + run_length_++ * cell_bytes;
    cell[0] = character;
    cell[1] = attribute;
}

void RowCells::put_run(uint8_t column, std::span<const uint8_t> characters, uint8_t attribute) {
    const bool direct = direct_output(v_);
    // Longer runs, and by direct output runs whose columns would wrap past 255, go cell by cell.
    if (characters.size() > screen_columns || (direct && column + characters.size() > 0x100)) {
        for (size_t i = 0; i < characters.size(); ++i) {
            start_column(static_cast<uint8_t>(column + i));
            put(characters[i], attribute);
        }
        return;
    }
    if (characters.empty()) return;
    const auto last = static_cast<uint8_t>(column + characters.size() - 1);
    // The position each cell's own start_column would have left.
    if (direct) {
        put_direct(cell_offset_of(row_, column), characters, attribute);
        v_.image.set(field::cell_offset, cell_offset_of(row_, last));
        return;
    }
    if (run_is_direct_ || run_length_ + characters.size() > screen_columns ||
        (run_length_ > 0 && run_start_ + run_length_ != column))
        flush();
    if (run_length_ == 0) run_start_ = column;
    fill_cells(run_.data() + run_length_ * cell_bytes, characters, attribute);
    run_length_ = static_cast<uint8_t>(run_length_ + characters.size());
    column_ = last;
    cursor_pending_ = true;
}

// Direct output's cells from byte `offset` on join the run when they follow its last cell in video
// memory and fit; otherwise the run is stored and they begin the next.
void RowCells::put_direct(uint16_t offset, std::span<const uint8_t> characters, uint8_t attribute) {
    const auto next = static_cast<uint16_t>(run_start_ + run_length_ * cell_bytes);
    if (run_length_ > 0 && (!run_is_direct_ || run_length_ + characters.size() > screen_columns || next != offset))
        flush();
    if (run_length_ == 0) {
        run_start_ = offset;
        run_is_direct_ = true;
    }
    fill_cells(run_.data() + run_length_ * cell_bytes, characters, attribute);
    run_length_ = static_cast<uint8_t>(run_length_ + characters.size());
}

void RowCells::before_pc_call() {
    flush();
    if (cursor_pending_) v_.pc.set_cursor(row_, column_);
    cursor_pending_ = false;
}

void RowCells::finish() { before_pc_call(); }

void RowCells::flush() {
    if (run_length_ == 0) return;
    const std::span<const uint8_t> cells(run_.data(), run_length_ * cell_bytes);
    if (run_is_direct_) store_direct(v_, run_start_, cells);
    else v_.pc.write_cells(row_, static_cast<uint8_t>(run_start_), cells);
    run_length_ = 0;
    run_is_direct_ = false;
}

}  // namespace selfdoc
