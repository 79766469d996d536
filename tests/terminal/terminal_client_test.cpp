// The terminal client's time and signals: where auto-scroll's steps fall when each poll waits as the
// client's pacer says, and a signal answered inside the retrace poll of direct output.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

#include "core/main_loop.h"
#include "front/terminal/terminal_client.h"
#include "front/tick_clock.h"
#include "support/document.h"

namespace selfdoc {
namespace {

constexpr KeyPress ctrl_s{0x1F, 0x13};  // forward auto-scroll
constexpr KeyPress ins{0x52, 0};
constexpr KeyPress del{0x53, 0};
constexpr KeyPress space{0x39, 0x20};
constexpr KeyPress esc{0x01, 0x1B};

// A clock that moves only when the pacer makes a poll wait, so that the steps' ticks show the waits the
// polls cost, whatever the machine's speed. Esc is typed once the clock reaches `stop_tick`.
class PacedClient final : public PcClient {
public:
    PacedClient(const DocumentImage& image, uint32_t stop_tick) : image_(image), stop_tick_(stop_tick) {}

    void flush(VirtualPc&, Flush) override {}
    void await_key(VirtualPc& pc) override { pc.drain(); }
    void run_interpreter(VirtualPc&, const std::string&, const std::string&) override {}
    bool printer_output(VirtualPc&, std::span<const uint8_t>) override { return true; }
    void time_passes(VirtualPc& pc, Poll why) override {
        if (++polls > poll_limit) return pc.drain();  // a loop that never waits
        if (why == Poll::key_check && pacer_.key_check_waits(now_)) ++now_;
        if (why == Poll::tick_read && pacer_.tick_read_waits(pc.ticks(), now_)) ++now_;
        pc.set_ticks(now_);
        const uint16_t top = image_.get(field::top_line);
        if (top != top_) step_ticks.push_back(now_);
        top_ = top;
        if (now_ >= stop_tick_ && !stopped_) stopped_ = pc.push_key(esc);
    }

    static constexpr int poll_limit = 100'000;
    int polls = 0;
    std::vector<uint32_t> step_ticks;  // the tick at which each step of the view was seen

private:
    const DocumentImage& image_;
    TickPacer pacer_;
    uint32_t now_ = 0;
    uint16_t top_ = 0;
    uint32_t stop_tick_;
    bool stopped_ = false;
};

struct PacedRun {
    int polls;
    std::vector<uint32_t> step_ticks;
};

PacedRun run_paced(const std::vector<KeyPress>& keys, uint32_t stop_tick) {
    const auto document = test::numbered_document(2000);
    PacedClient client(*document, stop_tick);
    VirtualPc pc(*document, client, {3, {}});
    for (const KeyPress& key : keys) pc.push_key(key);
    Viewer viewer{*document, pc};
    start_viewer(viewer);
    return {client.polls, client.step_ticks};
}

TEST(TickPacing, EveryAutoScrollSpeedStepsOncePerPeriod) {
    struct Case {
        std::vector<KeyPress> keys;
        uint32_t period;  // ticks
    };
    // clang-format off
    const Case cases[] = {
        {{ctrl_s}, 8}, {{ctrl_s, ins}, 4}, {{ctrl_s, ins, ins}, 2}, {{ctrl_s, ins, ins, ins}, 1},
        {{ctrl_s, del}, 16},
    };
    // clang-format on
    for (const auto& c : cases) {
        const PacedRun run = run_paced(c.keys, 20 * c.period);
        ASSERT_GE(run.step_ticks.size(), 15u) << "period " << c.period;
        for (size_t i = 1; i < run.step_ticks.size(); ++i)
            ASSERT_EQ(run.step_ticks[i] - run.step_ticks[i - 1], c.period) << "period " << c.period << ", step " << i;
    }
}

TEST(TickPacing, APausedScrollWaitsForItsKeyWithoutSpinning) {
    const uint32_t ticks = 50;
    const PacedRun run = run_paced({ctrl_s, space}, ticks);
    EXPECT_TRUE(run.step_ticks.empty()) << "paused before its first step";
    EXPECT_LE(run.polls, static_cast<int>(3 * ticks)) << "each tick costs two key checks, the second waiting";
}

TEST(TickPacing, ATickReadWaitsOnlyForATickAlreadySeen) {
    struct Poll {
        bool tick_read;   // else a key check that found no key
        uint32_t handed;  // the count a read handed out
        uint32_t now;     // the host's tick
        bool waits;
    };
    // clang-format off
    const Poll polls[] = {
        {true, 10, 10, false},  // the first sight of tick 10
        {true, 10, 10, true},   // the same tick again: sleep to the edge
        {true, 11, 12, false},  // the host moved on meanwhile
        {true, 12, 12, false},
        {false, 0, 12, false},  // a key check after reads never waits
        {false, 0, 12, true},   // two in one tick: a loop of key checks alone
        {false, 0, 13, false},
        {true, 13, 13, false},  // a read between key checks
        {false, 0, 13, false},
    };
    // clang-format on
    TickPacer pacer;
    for (size_t i = 0; i < std::size(polls); ++i) {
        const Poll& p = polls[i];
        const bool waits = p.tick_read ? pacer.tick_read_waits(p.handed, p.now) : pacer.key_check_waits(p.now);
        EXPECT_EQ(waits, p.waits) << "poll " << i;
    }
}

// A terminal client writing into a pipe, on no terminal.
struct PipedClient {
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    std::unique_ptr<TerminalModes> modes;
    SignalPipe signals;
    std::unique_ptr<TerminalClient> client;
    PipedClient() {
        if (pipe(input) != 0 || pipe2(output, O_NONBLOCK) != 0) return;
        modes = std::make_unique<TerminalModes>(input[0]);  // no terminal: raw mode is never entered
        TerminalSetup setup;
        setup.input_fd = input[0];
        setup.output_fd = output[1];
        client = std::make_unique<TerminalClient>(setup, *modes, signals);
    }
    ~PipedClient() {
        for (int fd : {input[0], input[1], output[0], output[1]})
            if (fd >= 0) close(fd);
    }
    std::string sent() const {
        std::string out;
        char bytes[4096];
        for (ssize_t n; (n = read(output[0], bytes, sizeof bytes)) > 0;) out.append(bytes, static_cast<size_t>(n));
        return out;
    }
};

TEST(TerminalClientFrames, NoFrameGoesOutWhileDirectOutputDraws) {
    const auto document = test::numbered_document(10);
    PipedClient piped;
    ASSERT_TRUE(piped.client);
    VirtualPc pc(*document, *piped.client, {3, {}});
    piped.client->flush(pc, Flush::key_read);
    ASSERT_FALSE(piped.sent().empty()) << "the first page";
    // A drawing that lasts beyond several ticks of the clock, a cell after each poll the client hears of.
    for (uint16_t cell = 0; cell < 6; ++cell) {
        for (int read = 0; read < retrace_reads_per_poll; ++read)
            (void)pc.read_crt_status(VirtualPc::colour_status_port);
        pc.store_video_word(VirtualPc::colour_video_segment, static_cast<uint16_t>(cell * 2), 0x1F41);
        usleep(30'000);
    }
    EXPECT_EQ(piped.sent(), "") << "frames in the middle of the drawing";
    piped.client->flush(pc, Flush::key_read);
    EXPECT_NE(piped.sent().find("AAAAAA"), std::string::npos) << "the drawing in one frame at the key read";
}

TEST(TerminalClientSignals, ARetracePollAnswersATerminationSignal) {
    const auto document = test::numbered_document(10);
    EXPECT_EXIT(
        {
            int input[2];
            if (pipe(input) != 0) std::exit(2);
            TerminalModes modes(input[0]);  // no terminal: raw mode is never entered
            SignalPipe signals;
            TerminalSetup setup;
            setup.input_fd = input[0];
            setup.output_fd = open("/dev/null", O_WRONLY);
            TerminalClient client(setup, modes, signals);
            VirtualPc pc(*document, client, {3, {}});
            raise(SIGTERM);
            for (int i = 0; i < 1000; ++i) (void)pc.read_crt_status(VirtualPc::colour_status_port);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
}  // namespace selfdoc
