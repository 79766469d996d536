// The terminal client of the virtual PC: real keys in, the PC's screen out, host time, commands on the terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>

#include "front/terminal/terminal_keys.h"
#include "front/terminal/terminal_modes.h"
#include "front/terminal/terminal_output.h"
#include "front/tick_clock.h"
#include "platform/virtual_pc.h"

namespace selfdoc {

struct TerminalSetup {
    int input_fd = 0;
    int output_fd = 1;
    AttributeStyle style = AttributeStyle::colour;
    bool background_erase = false;               // terminfo "bce"
    std::optional<TerminalAbilities> abilities;  // when given, in place of style and background_erase
    bool mouse = false;                          // wheel notches arrive as Up and Down arrows
    bool pager_keys = false;                     // a plain text: a pager's keys stand for the viewer's
    std::string printer_command = "lp";
    int wake_fd = -1;  // readable: wind the viewer down, as when the terminal goes away
};

// The smallest terminal the page fits on: 24 rows show it without the title bar.
inline constexpr TerminalSize smallest_terminal{24, 80};
bool page_fits(TerminalSize size);
// The one line shown instead of the page while the terminal is too small for it.
std::string size_needed_line(TerminalSize size);

// What a printer says on its standard error is kept up to this many bytes; its first line is shown.
inline constexpr size_t printer_complaint_bytes = 4096;

class TerminalClient final : public PcClient {
public:
    TerminalClient(TerminalSetup setup, TerminalModes& modes, SignalPipe& signals);

    void flush(VirtualPc& pc, Flush why) override;
    void await_key(VirtualPc& pc) override;
    void time_passes(VirtualPc& pc, Poll why) override;
    void run_interpreter(VirtualPc& pc, const std::string& program, const std::string& argument) override;
    bool printer_output(VirtualPc& pc, std::span<const uint8_t> bytes) override;

    // Leaves the terminal usable: pen reset, cursor shown below the page, mouse reports off.
    void restore_screen();
    // The wake descriptor became readable and the viewer was wound down.
    bool woken() const { return woken_; }

private:
    void send(std::string_view bytes);
    void resize_screen();
    void show(VirtualPc& pc);
    void show_text_since_command(VirtualPc& pc);
    // Waits up to `timeout_ms` (-1: no limit) for input or a signal and takes in what came. Keys that
    // were waiting for room in the BIOS buffer go there first, and then it does not wait.
    void take_input(VirtualPc& pc, int timeout_ms);
    int ms_since_input() const;
    void read_keys(VirtualPc& pc);
    bool deliver_keys(VirtualPc& pc);
    std::optional<KeyPress> key_to_deliver(VirtualPc& pc, KeyPress typed) const;
    void answer_signals(VirtualPc& pc);
    void answer_signal(VirtualPc& pc, int signal);
    void answer_signals_during_command(int child);
    void sleep_to_next_tick(VirtualPc& pc, bool until_key);
    void key_check(VirtualPc& pc);
    void tick_read(VirtualPc& pc);
    void mouse_reports(bool on);

    // Who asks for a key while input is taken in: a pager's key goes to the PC only when the viewer waits
    // for a key with none waiting, and stands for the viewer's key only while the page is shown.
    enum class KeyReader : uint8_t { none, blocking_read, key_check };

    TerminalSetup setup_;
    KeyReader reader_ = KeyReader::none;
    TerminalModes& modes_;
    SignalPipe& signals_;
    TerminalScreen screen_;
    KeyDecoder decoder_;
    TickPacer pacer_;
    std::deque<KeyPress> typed_;                        // keys decoded while the BIOS buffer was full
    std::chrono::steady_clock::time_point last_input_;  // when the last bytes came from the terminal
    TerminalSize size_{screen_rows, screen_columns};    // the terminal's size as last read; the page's until then
    bool repaint_due_ = false;         // the terminal's contents are unknown and the page is to be sent
    bool after_command_ = false;       // a command has run; its output is still on the terminal
    bool woken_ = false;               // the wake descriptor ended the run
    CursorPosition command_cursor_{};  // the PC cursor when the command ended
    std::string printer_complaint_;    // the first line a failed printer said, escaped, until it is shown
};

}  // namespace selfdoc
