// The headless player's client of the virtual PC: virtual time, key delivery, frames and the end rules.
#include "front/headless/headless_client.h"

#include <unistd.h>

#include <algorithm>

#include "host/host_process.h"

namespace selfdoc {

HeadlessClient::HeadlessClient(KeyScript script, const PlayOptions& options, const DocumentImage& image)
    : script_(std::move(script)), max_ticks_(options.max_ticks), printer_command_(options.printer_command),
      command_timeout_ms_(options.command_timeout_ms), keep_frames_(options.keep_frames),
      frame_sink_(options.frame_sink), image_(image), screen_sink_(options.screen_sink) {}

// A screen worth a frame of a picture: the video memory changed since the last one given.
void HeadlessClient::record_screen(const VirtualPc& pc) {
    if (!screen_sink_ || ended_) return;
    if (last_screen_ && std::ranges::equal(last_screen_->video, pc.video())) return;
    ScreenFrame& frame = last_screen_ ? *last_screen_ : last_screen_.emplace();
    std::ranges::copy(pc.video(), frame.video.begin());
    frame.cursor = pc.cursor();
    frame.tick = pc.ticks();
    screen_sink_(frame);
}

// The screen at a blocking key read: kept, given to the sink, or both.
void HeadlessClient::record_frame(const VirtualPc& pc) {
    if (!keep_frames_ && !frame_sink_) return;
    ScreenText frame = screen_text(pc.video());
    if (frame_sink_) frame_sink_(frame);
    if (keep_frames_) frames_.push_back(std::move(frame));
}

// Due keys enter the buffer in script order while it has room.
void HeadlessClient::deliver_due(VirtualPc& pc) {
    while (!all_delivered() && script_.keys[next_key_].due <= pc.ticks() && pc.push_key(script_.keys[next_key_].key))
        ++next_key_;
}

// The snapshot comes first; then the PC is drained and records nothing more.
void HeadlessClient::end_run(VirtualPc& pc, const char* why) {
    record_screen(pc);
    result_.ok = true;
    std::ranges::copy(pc.video(), result_.video.begin());
    result_.screen = screen_text(pc.video());
    result_.cursor = pc.cursor();
    result_.frames = std::move(frames_);
    result_.end = why;
    result_.exit_code = pc.exit_code();
    result_.ticks = pc.ticks();
    result_.written = pc.written();
    result_.commands = pc.commands();
    result_.memory_resizes = pc.memory_resizes();
    result_.bells = pc.bells();
    result_.image = std::make_unique<DocumentImage>(image_);
    ended_ = true;
    pc.drain();
}

void HeadlessClient::flush(VirtualPc& pc, Flush why) {
    if (ended_) return;
    (void)pc.take_scrolls();  // no terminal to replay them on
    if (why == Flush::key_read) {
        record_screen(pc);
        record_frame(pc);
        deliver_due(pc);
    }
    if (why == Flush::program_exit) end_run(pc, "exit");
}

// The buffer is empty: time jumps to the next key's due time, unless the script is done or the jump
// would reach the tick limit.
void HeadlessClient::await_key(VirtualPc& pc) {
    if (ended_) return pc.drain();
    if (all_delivered()) return end_run(pc, "blocked");
    const uint32_t due = script_.keys[next_key_].due;
    if (due >= max_ticks_) {
        pc.set_ticks(max_ticks_);
        return end_run(pc, "ticks");
    }
    if (pc.ticks() < due) pc.set_ticks(due);
    deliver_due(pc);
}

// A poll costs one tick; the retrace poll costs nothing. A run whose keys are all taken ends once the
// count passes the script's end; any run ends when the count reaches the limit.
void HeadlessClient::time_passes(VirtualPc& pc, Poll why) {
    if (why == Poll::retrace_poll) return;
    record_screen(pc);
    pc.set_ticks(pc.ticks() + 1);
    if (ended_) return;
    deliver_due(pc);
    if (pc.ticks() >= max_ticks_ || (all_delivered() && pc.keys_waiting() == 0 && pc.ticks() > script_.end))
        end_run(pc, "ticks");
}

// What the command prints lands on the PC screen as it comes, each line feed as carriage return and
// line feed; nothing of it is kept beyond the screen. The command and all it started end within the
// time limit.
void HeadlessClient::run_interpreter(VirtualPc& pc, const std::string& program, const std::string& argument) {
    const OutputSink to_screen = [&pc](std::string_view piece) {
        for (const char c : piece) {
            if (c == '\n') pc.write_teletype('\r');
            pc.write_teletype(static_cast<uint8_t>(c));
        }
        (void)pc.take_scrolls();  // no terminal replays them, and a command may scroll without end
    };
    (void)run_streaming(program, {"-c", argument}, to_screen, ChildLimits::within(command_timeout_ms_));
}

// The printer command's own output goes to standard error, so that it never mixes with the result.
bool HeadlessClient::printer_output(VirtualPc&, std::span<const uint8_t> bytes) {
    return run_with_input(printer_command_, bytes, STDERR_FILENO, ChildLimits::within(printer_timeout_ms)).succeeded();
}

// A viewer that still reads keys long after the end will not wind down by itself.
void HeadlessClient::drained_key_read(VirtualPc&) {
    if (++drained_reads_ == wind_down_reads && abandon_) abandon_();
}

}  // namespace selfdoc
