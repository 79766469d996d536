// Drawings that repeat without a key: the document run on a quiet virtual PC from chosen views.
#include "authoring/repeat_probe.h"

#include <algorithm>
#include <memory>

#include "core/main_loop.h"
#include "platform/forwarding_pc.h"
#include "platform/virtual_pc.h"

namespace selfdoc {
namespace {

constexpr uint32_t redraw_budget = 200'000;  // page drawings over all runs of one probe
constexpr uint32_t tick_budget = 20'000;     // ticks one run may wait through (auto-scroll, W)

// No keys: the first blocking read winds the viewer down; time passes a tick per poll, up to a bound.
class ProbeClient final : public PcClient {
public:
    void flush(VirtualPc& pc, Flush) override { (void)pc.take_scrolls(); }
    void await_key(VirtualPc& pc) override { pc.drain(); }
    void time_passes(VirtualPc& pc, Poll why) override {
        if (why == Poll::retrace_poll) return;
        pc.set_ticks(pc.ticks() + 1);
        if (pc.ticks() >= tick_budget) pc.drain();
    }
    void run_interpreter(VirtualPc&, const std::string&, const std::string&) override {}
    bool printer_output(VirtualPc&, std::span<const uint8_t>) override { return true; }
};

// The virtual PC seen through a watcher of the views it shows: page redraws and one-line steps.
class WatchingPc final : public ForwardingPc {
public:
    WatchingPc(VirtualPc& pc, DocumentImage& image, RepeatProbe& probe, uint32_t& redraws)
        : ForwardingPc(pc), pc_(pc), image_(image), probe_(probe), redraws_(redraws) {}

    void scroll_window_up(uint8_t n, ScreenWindow w, uint8_t fill) override {
        if (n == 1 && is_text_window(w)) view_drawn();
        pc_.scroll_window_up(n, w, fill);
    }
    void scroll_window_down(uint8_t n, ScreenWindow w, uint8_t fill) override {
        if (n <= 1 && is_text_window(w)) view_drawn();
        pc_.scroll_window_down(n, w, fill);
    }
    KeyPress read_key() override {
        drawn_.clear();
        return pc_.read_key();
    }
    // The probe writes no files and starts no programs: a document's commands must not act on the host.
    std::optional<uint16_t> create_file(FarPointer) override { return std::nullopt; }
    std::optional<uint16_t> open_file(FarPointer) override { return std::nullopt; }
    void exec_program(FarPointer, FarPointer) override {}

private:
    static bool is_text_window(ScreenWindow w) { return w.top == 1 && w.bottom == 23 && w.left == 0 && w.right == 79; }

    // A page redraw (the window cleared) or a one-line step (the window scrolled by one) shows a view.
    // A view shown again before a key: the views since it was first shown are the cycle. The run is
    // then wound down: with quit pending nothing more is drawn and the viewer leaves.
    void view_drawn() {
        const ProbeView view{image_.get(field::top_line), image_.get(field::column_offset)};
        const auto seen = std::ranges::find(drawn_, view);
        if (seen != drawn_.end()) {
            probe_.cycles.emplace_back(seen, drawn_.end());
            stop();
        } else if (++redraws_ > redraw_budget) {
            probe_.complete = false;
            stop();
        } else {
            drawn_.push_back(view);
        }
    }
    void stop() {
        image_.set(field::quit_pending, uint8_t{0xFF});
        drawn_.clear();
        pc_.drain();
    }

    VirtualPc& pc_;
    DocumentImage& image_;
    RepeatProbe& probe_;
    uint32_t& redraws_;
    std::vector<ProbeView> drawn_;  // views shown since the last key read
};

// One run: from the document's start, or from `top` at column 0.
void run_from(const DocumentImage& document, std::optional<int16_t> top, RepeatProbe& probe, uint32_t& redraws) {
    auto image = std::make_unique<DocumentImage>(document);
    ProbeClient client;
    VirtualPc pc(*image, client, {});
    WatchingPc watching(pc, *image, probe, redraws);
    Viewer viewer{*image, watching};
    if (!top) return start_viewer(viewer);
    image->set(field::top_line, *top);
    image->set(field::column_offset, int16_t{0});
    resume_viewer(viewer);
}

}  // namespace

RepeatProbe probe_repeats(const DocumentImage& document, std::span<const int16_t> starts) {
    RepeatProbe probe;
    uint32_t redraws = 0;
    run_from(document, std::nullopt, probe, redraws);
    for (const int16_t top : starts) {
        if (redraws > redraw_budget) break;
        run_from(document, top, probe, redraws);
    }
    return probe;
}

}  // namespace selfdoc
