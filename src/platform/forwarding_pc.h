// A PC that hands every call to another one: a wrapper overrides only the services it watches or changes.
#pragma once

#include "platform/pc.h"

namespace selfdoc {

// Passes each service straight to the wrapped PC and returns its answer unchanged, so a subclass
// overrides just what it needs and reaches the rest through the shared reference. Interception
// works one way: calls the wrapped PC makes on itself do not come back through the wrapper.
class ForwardingPc : public Pc {
public:
    // Keeps a reference and takes no ownership: the wrapped PC must outlive this one.
    explicit ForwardingPc(Pc& inner) : inner_(inner) {}

    uint8_t get_video_mode() override { return inner_.get_video_mode(); }
    void set_cursor(uint8_t row, uint8_t column) override { inner_.set_cursor(row, column); }
    CursorPosition get_cursor() override { return inner_.get_cursor(); }
    void scroll_window_up(uint8_t n, ScreenWindow w, uint8_t fill) override { inner_.scroll_window_up(n, w, fill); }
    void scroll_window_down(uint8_t n, ScreenWindow w, uint8_t fill) override { inner_.scroll_window_down(n, w, fill); }
    void write_char_attr(uint8_t c, uint8_t a, uint16_t n) override { inner_.write_char_attr(c, a, n); }
    void write_teletype(uint8_t c) override { inner_.write_teletype(c); }
    // Handed over whole, so overrides of set_cursor and write_char_attr do not see these cells; a
    // wrapper watching screen output must override this too.
    void write_cells(uint8_t r, uint8_t c, std::span<const uint8_t> cells) override { inner_.write_cells(r, c, cells); }
    KeyPress read_key() override { return inner_.read_key(); }
    std::optional<KeyPress> peek_key() override { return inner_.peek_key(); }
    TickCount read_ticks() override { return inner_.read_ticks(); }
    // VirtualPc sends the text through its own write_teletype, which an override of write_teletype
    // here does not see.
    void print_string(FarPointer text) override { inner_.print_string(text); }
    std::optional<uint16_t> create_file(FarPointer path) override { return inner_.create_file(path); }
    std::optional<uint16_t> open_file(FarPointer path) override { return inner_.open_file(path); }
    // A count of 0 must still be passed on, since it cuts the file.
    std::optional<uint16_t> write_file(uint16_t h, FarPointer b, uint16_t n) override {
        return inner_.write_file(h, b, n);
    }
    bool close_file(uint16_t h) override { return inner_.close_file(h); }
    void resize_memory(uint16_t paragraphs) override { inner_.resize_memory(paragraphs); }
    void exec_program(FarPointer path, FarPointer block) override { inner_.exec_program(path, block); }
    void exit_program(uint8_t code) override { inner_.exit_program(code); }
    uint16_t program_segment() override { return inner_.program_segment(); }
    uint8_t read_memory(FarPointer address) override { return inner_.read_memory(address); }
    // An override must let bit 0 change: store_cell_in_retrace loops until it reads 0, then until
    // it reads 1, so a constant value would hang it.
    uint8_t read_crt_status(uint16_t port) override { return inner_.read_crt_status(port); }
    void disable_interrupts() override { inner_.disable_interrupts(); }
    void enable_interrupts() override { inner_.enable_interrupts(); }
    void store_video_word(uint16_t s, uint16_t o, uint16_t cell) override { inner_.store_video_word(s, o, cell); }
    // store_cells_in_retrace is left to Pc's cell by cell, so that a wrapper watching the port or the
    // stores sees every call.

protected:
    Pc& inner_;
};

}  // namespace selfdoc
