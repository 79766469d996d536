// The headless player: the viewer on the virtual PC, driven by a key script in virtual time.
#include "front/headless/player.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/main_loop.h"
#include "front/headless/headless_client.h"
#include "front/viewer_run.h"
#include "host/abnormal_end.h"
#include "text/cp437.h"

namespace selfdoc {
namespace {

// One run: the segment, the client and the PC, shared with the viewer's thread. The viewer runs on a
// thread of its own so that a run whose viewer never winds down after the end can be left behind.
struct HeadlessRun {
    HeadlessRun(const DocumentImage& document, KeyScript script, const PlayOptions& options)
        : image(std::make_unique<DocumentImage>(document)), client(std::move(script), options, *image),
          pc(*image, client, VirtualPcSetup{options.video_mode, options.environment}) {}

    // The viewer's thread reports that the run is over: it has returned, or it is stuck.
    void finish(bool stuck_now) {
        const std::lock_guard lock(mutex);
        finished = true;
        stuck = stuck_now;
        changed.notify_all();
    }
    // Called on the viewer's thread: the snapshot is taken already; the thread waits here for good.
    [[noreturn]] void abandon() {
        finish(true);
        std::unique_lock lock(mutex);
        for (;;) changed.wait(lock);
    }
    // Returns true when the viewer returned, false when it was left behind.
    bool await() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return finished; });
        return !stuck;
    }

    std::unique_ptr<DocumentImage> image;
    HeadlessClient client;
    VirtualPc pc;
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;
    bool stuck = false;
};

// What a thread takes is the memory of its stack: a thread that cannot start is memory that ran out.
template <typename Work>
std::thread start_thread(Work work) {
    try {
        return std::thread(std::move(work));
    } catch (const std::system_error&) {
        end_out_of_memory();
    }
}

// While the viewer's thread runs, a signal that ends the process is answered there: that thread holds
// it back only while it starts a child and registers the child's group, so that no signal comes
// between the two.
bool await_viewer(HeadlessRun& run) {
    const EndingSignalsHeld held;
    return run.await();
}

}  // namespace

ScreenText screen_text(std::span<const uint8_t, video_buffer_bytes> video) {
    ScreenText screen;
    for (int row = 0; row < screen_rows; ++row) {
        std::string& line = screen[row];
        line.reserve(screen_columns * 3);
        for (int column = 0; column < screen_columns; ++column)
            append_utf8(line, cp437_glyph(video[(row * screen_columns + column) * 2]));
    }
    return screen;
}

PlayResult play_machine(const DocumentImage& document, const PlayOptions& options, MachineProgram program) {
    KeyScriptParse parsed = parse_key_script(options.keys);
    if (!parsed.script) {
        PlayResult failed;
        failed.error = std::move(parsed.error);
        return failed;
    }
    auto run = std::make_shared<HeadlessRun>(document, std::move(*parsed.script), options);
    run->client.on_stuck([raw = run.get()] { raw->abandon(); });
    run->client.start(run->pc);
    std::thread viewer = start_thread([run, program = std::move(program)] {
        run_to_exit(*run->image, run->pc, program);
        run->finish(false);
    });
    if (await_viewer(*run)) viewer.join();
    else viewer.detach();  // it keeps the run alive, waiting for good
    return run->client.take_result();
}

PlayResult play_program(const DocumentImage& document, const PlayOptions& options, Program program) {
    return play_machine(document, options, [program = std::move(program)](DocumentImage& image, VirtualPc& pc) {
        Viewer viewer{image, pc};
        program(viewer);
    });
}

PlayResult play(const DocumentImage& document, const PlayOptions& options) {
    return play_program(document, options, start_viewer);
}

}  // namespace selfdoc
