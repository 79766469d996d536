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
    // `image` is the one the PC runs: the page hears of its top line with every screen.
    explicit WebClient(const DocumentImage& image) : image_(image) {}

    // Before the viewer starts: the page learns the image's key table, the count the time of day.
    void start(VirtualPc& pc);
    void flush(VirtualPc& pc, Flush why) override;
    void await_key(VirtualPc& pc) override;
    void time_passes(VirtualPc& pc, Poll why) override;
    // No command interpreter is ever named (the page's environment has no COMSPEC); nothing starts.
    void run_interpreter(VirtualPc& pc, const std::string& program, const std::string& argument) override;
    // The browser's print dialog, which prints the document's text.
    bool printer_output(VirtualPc& pc, std::span<const uint8_t> bytes) override;
    // A created file becomes a download of that name when it is closed; no file exists to be opened.
    OpenedHostFile open_host_file(const std::string& path, bool create) override;

private:
    void show(VirtualPc& pc);
    void take_keys(VirtualPc& pc);
    void tick_read(VirtualPc& pc);
    void key_check(VirtualPc& pc);
    void catch_up(VirtualPc& pc);
    void sleep_to_tick(VirtualPc& pc, uint32_t tick, bool until_key);
    void show_once_a_tick(VirtualPc& pc);

    const DocumentImage& image_;
    uint32_t last_shown_tick_ = 0;            // the host's tick at the last screen shown without a sleep
    Poll last_poll_ = Poll::tick_read;        // the last poll but a retrace poll
    std::optional<uint32_t> last_read_tick_;  // the count the last tick read handed out
    uint32_t ticks_since_yield_ = 0;          // ticks caught up since the thread last went to the browser
};

}  // namespace selfdoc
