// The PC as the viewer sees it: BIOS video, keyboard and timer, DOS files and programs, the display hardware.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "layout/pc_constants.h"

namespace selfdoc {

// A key as the BIOS keyboard service gives it: scan code and character (0 for keys without one).
struct KeyPress {
    uint8_t scan = 0;
    uint8_t character = 0;
    friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// A named key as the BIOS gives it.
constexpr KeyPress pressed(const PcKey& key) { return {key.scan, key.character}; }

struct CursorPosition {
    uint8_t row = 0;
    uint8_t column = 0;
    friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

// A window of the text screen, corners inclusive.
struct ScreenWindow {
    uint8_t top = 0;
    uint8_t left = 0;
    uint8_t bottom = 24;
    uint8_t right = 79;
};

// The 32-bit BIOS tick count since midnight, as INT 1Ah gives it.
struct TickCount {
    uint16_t high = 0;
    uint16_t low = 0;
};

// A real-mode address: segment and offset.
struct FarPointer {
    uint16_t segment = 0;
    uint16_t offset = 0;
};

inline constexpr uint8_t screen_rows = 25;
inline constexpr uint8_t screen_columns = 80;
inline constexpr uint16_t video_buffer_bytes = 4000;
inline constexpr uint8_t cell_bytes = 2;  // a cell in video memory: its character, then its attribute

// The two display adapters: the segment of their text buffer and their CRT status port.
inline constexpr uint16_t colour_video_segment = 0xB800;
inline constexpr uint16_t mono_video_segment = 0xB000;
inline constexpr uint16_t colour_crt_status_port = 0x03DA;
inline constexpr uint16_t mono_crt_status_port = 0x03BA;

// One abstract PC. The viewer logic calls nothing of the host but this.
class Pc {
public:
    virtual ~Pc() = default;

    // INT 10h video services, display page 0.
    virtual uint8_t get_video_mode() = 0;
    virtual void set_cursor(uint8_t row, uint8_t column) = 0;
    virtual CursorPosition get_cursor() = 0;
    virtual void scroll_window_up(uint8_t lines, ScreenWindow window, uint8_t fill_attribute) = 0;
    virtual void scroll_window_down(uint8_t lines, ScreenWindow window, uint8_t fill_attribute) = 0;
    virtual void write_char_attr(uint8_t character, uint8_t attribute, uint16_t count) = 0;
    virtual void write_teletype(uint8_t character) = 0;
    // Cells as video memory holds them, character then attribute, written left to right from (row,
    // column), each as set_cursor and write_char_attr of one would write it; the cursor ends on the
    // last. A PC that holds the screen in memory copies them in one step.
    virtual void write_cells(uint8_t row, uint8_t column, std::span<const uint8_t> cells) {
        for (size_t i = 0; i + 1 < cells.size(); i += cell_bytes) {
            set_cursor(row, static_cast<uint8_t>(column + i / cell_bytes));
            write_char_attr(cells[i], cells[i + 1], 1);
        }
    }

    // INT 16h keyboard services.
    virtual KeyPress read_key() = 0;
    virtual std::optional<KeyPress> peek_key() = 0;

    // INT 1Ah timer: ticks since midnight, 18.2 a second.
    virtual TickCount read_ticks() = 0;

    // INT 21h DOS services. Texts and buffers are read from memory at far addresses.
    virtual void print_string(FarPointer text) = 0;                    // up to "$"
    virtual std::optional<uint16_t> create_file(FarPointer path) = 0;  // zero-terminated; a handle or failure
    virtual std::optional<uint16_t> open_file(FarPointer path) = 0;    // read and write
    // The bytes written (fewer than `count`: the disk is full), or nothing on a DOS error. A write of
    // 0 bytes cuts a file at its current position.
    virtual std::optional<uint16_t> write_file(uint16_t handle, FarPointer buffer, uint16_t count) = 0;
    virtual bool close_file(uint16_t handle) = 0;                                // false: the close failed
    virtual void resize_memory(uint16_t paragraphs) = 0;                         // the program's own block
    virtual void exec_program(FarPointer path, FarPointer parameter_block) = 0;  // returns when it ends
    virtual void exit_program(uint8_t code) = 0;                                 // the caller then returns to the top

    // The segment DOS loaded the program into (the program segment prefix), as the segment registers hold it.
    virtual uint16_t program_segment() = 0;
    // A byte of memory outside the program's segment, such as the environment block.
    virtual uint8_t read_memory(FarPointer address) = 0;

    // Display hardware: the CRT status port (bit 0: in retrace) and the text-mode video buffer.
    virtual uint8_t read_crt_status(uint16_t port) = 0;
    virtual void disable_interrupts() = 0;
    virtual void enable_interrupts() = 0;
    virtual void store_video_word(uint16_t segment, uint16_t offset, uint16_t cell) = 0;
    // Direct output's cells, stored at `offset`, `offset` + 2, ... of `segment`, each in retrace as
    // store_cell_in_retrace stores it. The calls a PC sees are those of the cells one by one; a PC may
    // answer them in fewer steps as long as it ends in the same state, the client hearing of the same reads.
    virtual void store_cells_in_retrace(uint16_t port, uint16_t segment, uint16_t offset,
                                        std::span<const uint8_t> cells);
};

// One cell of direct output stored between two edges of the retrace signal, with interrupts off for the
// store: the wait for the retrace to end, then for the next one to begin. A PC of a known final class
// makes the calls without dispatch.
template <class SomePc>
void store_cell_in_retrace(SomePc& pc, uint16_t port, uint16_t segment, uint16_t offset, uint16_t cell) {
    while (pc.read_crt_status(port) & 1) {
    }
    pc.disable_interrupts();
    while (!(pc.read_crt_status(port) & 1)) {
    }
    pc.store_video_word(segment, offset, cell);
    pc.enable_interrupts();
}

// Cells as video memory holds them: character, then attribute.
inline uint16_t video_cell_at(std::span<const uint8_t> cells, size_t index) {
    return static_cast<uint16_t>(cells[cell_bytes * index] | cells[cell_bytes * index + 1] << 8);
}

inline void Pc::store_cells_in_retrace(uint16_t port, uint16_t segment, uint16_t offset,
                                       std::span<const uint8_t> cells) {
    for (size_t i = 0; i < cells.size() / cell_bytes; ++i)
        store_cell_in_retrace(*this, port, segment, static_cast<uint16_t>(offset + cell_bytes * i),
                              video_cell_at(cells, i));
}

}  // namespace selfdoc
