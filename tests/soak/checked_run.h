// A headless run with every invariant checked at every key read and every video store: shared by the soak and the fuzz target.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "core/main_loop.h"
#include "front/headless/headless_client.h"
#include "front/key_script.h"
#include "platform/virtual_pc.h"
#include "soak/viewer_invariants.h"

namespace selfdoc::invariants {

// PC calls in a row without a key read or a tick (or, once the run has ended, in all): more than any
// page with its commands takes, so the viewer is looping.
inline constexpr uint32_t calls_without_waiting = 2'000'000;

struct CheckedRun {
    std::string end;         // "exit", "blocked" or "ticks"; empty when the script did not parse
    std::string fault;       // the first invariant broken, with the key read it was found at; empty if none
    uint32_t key_reads = 0;  // blocking key reads, each of them checked
};

// Records the first fault of a run, where it happened.
struct FaultLog {
    std::string fault;
    uint32_t key_reads = 0;
    void note(const std::string& what) {
        if (fault.empty() && !what.empty()) fault = "at key read " + std::to_string(key_reads) + ": " + what;
    }
};

// The headless client with the state checked at every key read; printer output and commands go nowhere.
class CheckingClient final : public PcClient {
public:
    CheckingClient(HeadlessClient& headless, const ViewerChecks& checks, const DocumentImage& image, FaultLog& log)
        : headless_(headless), checks_(checks), image_(image), log_(log) {}

    uint32_t hooks() const { return hooks_; }

    void flush(VirtualPc& pc, Flush why) override {
        ++hooks_;
        if (why == Flush::key_read && !pc.drained()) {
            ++log_.key_reads;
            log_.note(checks_.check(image_));
        }
        headless_.flush(pc, why);
    }
    // clang-format off
    void await_key(VirtualPc& pc) override { ++hooks_; headless_.await_key(pc); }
    void time_passes(VirtualPc& pc, Poll why) override { ++hooks_; headless_.time_passes(pc, why); }
    // clang-format on
    void run_interpreter(VirtualPc&, const std::string& program, const std::string&) override {
        log_.note("a command interpreter was started without COMSPEC: " + program);
    }
    bool printer_output(VirtualPc&, std::span<const uint8_t>) override { return true; }

private:
    HeadlessClient& headless_;
    const ViewerChecks& checks_;
    const DocumentImage& image_;
    FaultLog& log_;
    uint32_t hooks_ = 0;
};

// The virtual PC seen through a checker: video stores must land inside the buffer, files stay in the
// working folder, and a viewer that never waits is stopped.
class CheckingPc final : public Pc {
public:
    CheckingPc(VirtualPc& pc, const CheckingClient& client, FaultLog& log) : pc_(pc), client_(client), log_(log) {}

    // clang-format off
    uint8_t get_video_mode() override { return count(), pc_.get_video_mode(); }
    void set_cursor(uint8_t row, uint8_t column) override { count(); pc_.set_cursor(row, column); }
    CursorPosition get_cursor() override { return count(), pc_.get_cursor(); }
    void scroll_window_up(uint8_t lines, ScreenWindow w, uint8_t fill) override { count(); pc_.scroll_window_up(lines, w, fill); }
    void scroll_window_down(uint8_t lines, ScreenWindow w, uint8_t fill) override { count(); pc_.scroll_window_down(lines, w, fill); }
    void write_char_attr(uint8_t c, uint8_t a, uint16_t n) override { count(); pc_.write_char_attr(c, a, n); }
    void write_teletype(uint8_t c) override { count(); pc_.write_teletype(c); }
    KeyPress read_key() override { return count(), pc_.read_key(); }
    std::optional<KeyPress> peek_key() override { return count(), pc_.peek_key(); }
    TickCount read_ticks() override { return count(), pc_.read_ticks(); }
    void print_string(FarPointer text) override { count(); pc_.print_string(text); }
    std::optional<uint16_t> create_file(FarPointer path) override { return inside(path) ? pc_.create_file(path) : std::nullopt; }
    std::optional<uint16_t> open_file(FarPointer path) override { return inside(path) ? pc_.open_file(path) : std::nullopt; }
    std::optional<uint16_t> write_file(uint16_t h, FarPointer b, uint16_t n) override {
        count();
        return pc_.write_file(h, b, n);
    }
    bool close_file(uint16_t h) override {
        count();
        return pc_.close_file(h);
    }
    void resize_memory(uint16_t paragraphs) override { count(); pc_.resize_memory(paragraphs); }
    void exec_program(FarPointer path, FarPointer block) override { count(); pc_.exec_program(path, block); }
    void exit_program(uint8_t code) override { count(); pc_.exit_program(code); }
    uint16_t program_segment() override { return count(), pc_.program_segment(); }
    uint8_t read_memory(FarPointer address) override { return count(), pc_.read_memory(address); }
    uint8_t read_crt_status(uint16_t port) override { return count(), pc_.read_crt_status(port); }
    void disable_interrupts() override { count(); pc_.disable_interrupts(); }
    void enable_interrupts() override { count(); pc_.enable_interrupts(); }
    void store_video_word(uint16_t segment, uint16_t offset, uint16_t cell) override {
        count();
        log_.note(ViewerChecks::check_video_store(offset));
        pc_.store_video_word(segment, offset, cell);
    }
    // clang-format on

private:
    // A name with a "/" could leave the working folder: refused, as a name DOS cannot open.
    bool inside(FarPointer path) {
        count();
        const auto name = pc_.read_zero_terminated(path, 256);
        return name && name->find('/') == std::string::npos;
    }

    // Once the run has ended the PC only winds the viewer down, so its waits no longer count.
    void count() {
        if (client_.hooks() != hooks_seen_ && !pc_.drained()) {
            hooks_seen_ = client_.hooks();
            calls_ = 0;
        }
        if (++calls_ == calls_without_waiting) {
            log_.note("the viewer made " + std::to_string(calls_without_waiting) +
                      " PC calls without reading a key or the clock");
            report_and_stop(log_.fault);
        }
    }

    [[noreturn]] static void report_and_stop(const std::string& fault) {
        std::fprintf(stderr, "viewer loops: %s\n", fault.c_str());
        std::abort();
    }

    VirtualPc& pc_;
    const CheckingClient& client_;
    FaultLog& log_;
    uint32_t hooks_seen_ = 0;
    uint32_t calls_ = 0;
};

// Plays `document` headless with `keys`, as the player does, checking every key read and every video store.
inline CheckedRun run_checked(const DocumentImage& document, std::string_view keys, uint32_t max_ticks,
                              uint8_t video_mode = 3) {
    KeyScriptParse parsed = parse_key_script(keys);
    if (!parsed.script) return {};
    PlayOptions options;
    options.max_ticks = max_ticks;
    options.video_mode = video_mode;
    options.printer_command = "";
    auto image = std::make_unique<DocumentImage>(document);
    const ViewerChecks checks(document);
    FaultLog log;
    HeadlessClient headless(std::move(*parsed.script), options, *image);
    CheckingClient client(headless, checks, *image, log);
    VirtualPc pc(*image, client, VirtualPcSetup{options.video_mode, {}});
    CheckingPc checking(pc, client, log);
    headless.start(pc);
    Viewer viewer{*image, checking};
    start_viewer(viewer);
    if (!pc.exited()) pc.exit_program(0);
    const PlayResult result = headless.take_result();
    log.note(checks.check(*image));
    if (!pc.commands().empty()) log.note("a command ran without COMSPEC");
    return {result.end, log.fault, log.key_reads};
}

}  // namespace selfdoc::invariants
