// The web page's client of the virtual PC: the page's keys in, video memory out to the canvas, real time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/virtual_pc.h"

namespace selfdoc {

// Runs on the page's one thread. The two waits (a key read on an empty buffer, the sleep to the next
// tick) hand the thread back to the browser until a key or the time comes; nothing else does.
class WebClient final : public PcClient {
public:
    void flush(VirtualPc& pc, Flush why) override;
    void await_key(VirtualPc& pc) override;
    void time_passes(VirtualPc& pc, Poll why) override;
    // No command interpreter is ever named (the page's environment has no COMSPEC); nothing starts.
    void run_interpreter(VirtualPc& pc, const std::string& program, const std::string& argument) override;
    // The browser's print dialog for the text.
    bool printer_output(VirtualPc& pc, std::span<const uint8_t> bytes) override;
    // A created file becomes a download of that name when it is closed; no file exists to be opened.
    OpenedHostFile open_host_file(const std::string& path, bool create) override;

private:
    void show(VirtualPc& pc);
    void take_keys(VirtualPc& pc);
    void sleep_to_next_tick(VirtualPc& pc, bool until_key);
    void show_once_a_tick(VirtualPc& pc);

    uint32_t last_shown_tick_ = 0;            // the tick of the last screen shown without a sleep
    Poll last_poll_ = Poll::tick_read;        // the last poll but a retrace poll
    std::optional<uint32_t> last_read_tick_;  // the count the last tick read handed out
};

}  // namespace selfdoc
