// A virtual PC with a front end that shows nothing, for calling viewer routines directly.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <utility>

#include "base/viewer.h"
#include "platform/virtual_pc.h"

namespace selfdoc::test {

// Shows nothing, has no keys (the PC drains at the first key read) and lets a tick pass per poll.
class QuietClient final : public PcClient {
public:
    void flush(VirtualPc&, Flush) override {}
    void await_key(VirtualPc& pc) override { pc.drain(); }
    void time_passes(VirtualPc& pc, Poll) override { pc.set_ticks(pc.ticks() + 1); }
    void run_interpreter(VirtualPc&, const std::string&, const std::string&) override {}
    bool printer_output(VirtualPc&, std::span<const uint8_t>) override { return true; }
};

// A document on a quiet virtual PC, with the viewer over both.
struct QuietPc {
    explicit QuietPc(std::unique_ptr<DocumentImage> document) : image(std::move(document)), pc(*image, client, {}) {}
    std::unique_ptr<DocumentImage> image;
    QuietClient client;
    VirtualPc pc;
    Viewer viewer{*image, pc};
};

}  // namespace selfdoc::test
