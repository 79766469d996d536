// The terminal client of the virtual PC: real keys in, the PC's screen out, host time, commands on the terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <span>
#include <string>

#include "front/terminal_keys.h"
#include "front/terminal_modes.h"
#include "front/terminal_output.h"
#include "platform/virtual_pc.h"

namespace selfdoc {

struct TerminalSetup {
    int input_fd = 0;
    int output_fd = 1;
    AttributeStyle style = AttributeStyle::colour;
    bool background_erase = false;  // terminfo "bce"
    std::string printer_command = "lp";
};

class TerminalClient final : public PcClient {
public:
    TerminalClient(TerminalSetup setup, TerminalModes& modes, SignalPipe& signals);

    void flush(VirtualPc& pc, Flush why) override;
    void await_key(VirtualPc& pc) override;
    void time_passes(VirtualPc& pc, Poll why) override;
    void run_interpreter(VirtualPc& pc, const std::string& program, const std::string& argument) override;
    bool printer_output(VirtualPc& pc, std::span<const uint8_t> bytes) override;

    // Leaves the terminal usable: pen reset, cursor shown below the page.
    void restore_screen();

private:
    void send(std::string_view bytes);
    void resize_screen();
    void show(VirtualPc& pc);
    void show_text_since_command(VirtualPc& pc);
    // Waits up to `timeout_ms` (-1: no limit) for input or a signal and takes in what came.
    void take_input(VirtualPc& pc, int timeout_ms);
    int ms_since_input() const;
    void read_keys(VirtualPc& pc);
    void deliver_keys(VirtualPc& pc);
    void answer_signal(VirtualPc& pc, int signal);
    void sleep_to_next_tick(VirtualPc& pc, bool until_key);

    TerminalSetup setup_;
    TerminalModes& modes_;
    SignalPipe& signals_;
    TerminalScreen screen_;
    KeyDecoder decoder_;
    std::deque<KeyPress> typed_;          // keys decoded while the BIOS buffer was full
    std::chrono::steady_clock::time_point last_input_;  // when the last bytes came from the terminal
    uint32_t last_flush_tick_ = 0;        // host tick of the last flush made for a retrace poll
    bool after_command_ = false;          // a command has run; its output is still on the terminal
    CursorPosition command_cursor_{};     // the PC cursor when the command ended
};

}  // namespace selfdoc
