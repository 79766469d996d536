// A client of the virtual PC for its unit tests: counts what the PC asks of it and records what it hands over.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/virtual_pc.h"

namespace selfdoc::test {

struct TestClient final : PcClient {
    std::function<void(VirtualPc&)> on_await;  // what await_key does; default: drain the PC
    std::vector<Poll> polls;
    std::vector<Flush> flushes;
    std::vector<std::pair<std::string, std::string>> interpreters;  // program, argument
    std::vector<std::string> printed;

    void flush(VirtualPc&, Flush why) override { flushes.push_back(why); }
    void await_key(VirtualPc& pc) override {
        if (on_await) on_await(pc);
        else pc.drain();
    }
    void time_passes(VirtualPc&, Poll why) override { polls.push_back(why); }
    void run_interpreter(VirtualPc&, const std::string& program, const std::string& argument) override {
        interpreters.emplace_back(program, argument);
    }
    bool printer_works = true;  // what printer_output answers
    bool printer_output(VirtualPc&, std::span<const uint8_t> bytes) override {
        printed.emplace_back(bytes.begin(), bytes.end());
        return printer_works;
    }
};

// A virtual PC over its own blank segment.
struct PcFixture {
    DocumentImage image;
    TestClient client;
    VirtualPc pc;
    explicit PcFixture(VirtualPcSetup setup = {}) : pc(image, client, std::move(setup)) {}

    uint8_t character(int row, int column) const { return pc.video()[(row * 80 + column) * 2]; }
    uint8_t attribute(int row, int column) const { return pc.video()[(row * 80 + column) * 2 + 1]; }
    std::string row_text(int row, int from = 0, int count = 80) const {
        std::string text;
        for (int c = from; c < from + count; ++c) text += static_cast<char>(character(row, c));
        return text;
    }
    // Puts a zero-terminated (or "$"-terminated, as written) text into the segment at `address`.
    FarPointer put(uint16_t address, std::string_view text) {
        for (size_t i = 0; i < text.size(); ++i)
            image.set_byte(static_cast<uint16_t>(address + i), static_cast<uint8_t>(text[i]));
        image.set_byte(static_cast<uint16_t>(address + text.size()), 0);
        return {pc.program_segment(), address};
    }
};

}  // namespace selfdoc::test
