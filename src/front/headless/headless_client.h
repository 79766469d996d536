// The headless player's side of the virtual PC: virtual time, the key script, the end of a run.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "front/headless/player.h"
#include "front/key_script.h"
#include "platform/virtual_pc.h"

namespace selfdoc {

// Time passes only while the viewer waits: a blocking read on an empty buffer jumps to the next key's
// due time, an empty key check or a tick read moves one tick. At the end the result is taken and the
// PC drained, so the viewer winds down to its exit by itself.
class HeadlessClient final : public PcClient {
public:
    // Esc answers to key reads after the end before a viewer counts as one that never winds down.
    static constexpr uint32_t wind_down_reads = 1000;

    HeadlessClient(KeyScript script, const PlayOptions& options, const DocumentImage& image);

    // Keys due at tick 0 are in the buffer before the viewer starts.
    void start(VirtualPc& pc) { deliver_due(pc); }
    bool ended() const { return ended_; }
    PlayResult take_result() { return std::move(result_); }
    // What to do with a viewer that does not wind down; it is called on the viewer's thread, once.
    void on_stuck(std::function<void()> abandon) { abandon_ = std::move(abandon); }

    void flush(VirtualPc& pc, Flush why) override;
    void await_key(VirtualPc& pc) override;
    void time_passes(VirtualPc& pc, Poll why) override;
    void run_interpreter(VirtualPc& pc, const std::string& program, const std::string& argument) override;
    bool printer_output(VirtualPc& pc, std::span<const uint8_t> bytes) override;
    void drained_key_read(VirtualPc& pc) override;

private:
    void deliver_due(VirtualPc& pc);
    void record_screen(const VirtualPc& pc);
    void record_frame(const VirtualPc& pc);
    void end_run(VirtualPc& pc, const char* why);
    bool all_delivered() const { return next_key_ == script_.keys.size(); }

    KeyScript script_;
    size_t next_key_ = 0;  // the first key not yet in the keyboard buffer
    uint32_t max_ticks_;
    std::string printer_command_;
    uint32_t command_timeout_ms_;
    bool keep_frames_;
    FrameSink frame_sink_;
    const DocumentImage& image_;
    std::vector<ScreenText> frames_;
    ScreenSink screen_sink_;
    std::optional<ScreenFrame> last_screen_;  // the last screen given to the sink, to tell a change by
    bool ended_ = false;
    PlayResult result_;           // the snapshot taken at the end
    uint32_t drained_reads_ = 0;  // key reads answered with Esc since the end
    std::function<void()> abandon_;
};

}  // namespace selfdoc
