// The web page's client of the virtual PC: the page's keys in, video memory out to the canvas, real time.
#include "front/web/web_client.h"

#include <emscripten.h>

#include <algorithm>
#include <cerrno>

#include "front/key_script.h"
#include "front/tick_clock.h"

namespace selfdoc {
namespace {

// The page's side (web/selfdoc.js), reached through the module object it created.
// clang-format off
EM_JS(void, page_show, (const uint8_t* video, int row, int column, int top_line, int ended), {
    Module.page.show(HEAPU8.subarray(video, video + 4000), row, column, top_line, ended != 0);
});
EM_JS(void, page_key_table, (const uint8_t* scans, int count), {
    Module.page.keyTable(Array.from(HEAPU8.subarray(scans, scans + count)));
});
// The page queues keys as the key script writes them ("a", "<PgDn>", "<Ctrl-S>"); -1: none queued.
EM_JS(int, page_next_key, (char* buffer, int capacity), {
    const key = Module.page.nextKey();
    return key === null ? -1 : stringToUTF8(key, buffer, capacity);
});
EM_JS(void, page_print, (), { Module.page.print(); });
EM_JS(void, page_download, (const char* name), { Module.page.download(UTF8ToString(name)); });
// The two waits: the thread goes back to the browser, and the viewer resumes where it stood.
EM_JS(void, page_wait_for_key, (), {
    return Asyncify.handleSleep(function(wake) { Module.page.waitForKey(wake); });
});
EM_JS(void, page_sleep, (int ms, int until_key), {
    return Asyncify.handleSleep(function(wake) { Module.page.sleep(ms, until_key != 0, wake); });
});
// clang-format on

constexpr int64_t nanoseconds_per_ms = 1'000'000;
// Ticks caught up in one go before the browser gets the thread back for a moment: a few milliseconds.
constexpr uint32_t ticks_between_yields = 4096;

uint32_t host_ticks() { return ticks_at(nanoseconds_since_midnight()); }

int ms_until_tick(uint32_t tick) {
    const int64_t left = tick_start(tick) - nanoseconds_since_midnight();
    if (left <= 0) return 0;
    return static_cast<int>((left + nanoseconds_per_ms - 1) / nanoseconds_per_ms);
}

// A created file: when it is closed the page offers its download under the name, made from what the
// page holds (the document's text, or the image for a name ending in .EXE), as the viewer writes only
// the whole text.
class DownloadFile final : public HostFile {
public:
    explicit DownloadFile(std::string name) : name_(std::move(name)) {}
    HostWrite write(std::span<const uint8_t> bytes) override { return {static_cast<uint16_t>(bytes.size()), {}}; }
    std::string close() override {
        page_download(name_.c_str());
        return {};
    }

private:
    std::string name_;
};

// A queued key as the key script maps it to the scan code and character of a US PC keyboard.
std::optional<KeyPress> key_named(std::string_view script) {
    const KeyScriptParse parsed = parse_key_script(script);
    if (!parsed.script || parsed.script->keys.size() != 1) return std::nullopt;
    return parsed.script->keys[0].key;
}

}  // namespace

void WebClient::start(VirtualPc& pc) {
    const auto scans = image_.bytes(field::key_scan_table);
    page_key_table(scans.data(), static_cast<int>(scans.size()));
    pc.set_ticks(host_ticks());
}

void WebClient::show(VirtualPc& pc) {
    (void)pc.take_scrolls();  // the canvas is drawn from video memory; scrolls need no replay
    page_show(pc.video().data(), pc.cursor().row, pc.cursor().column, image_.get(field::top_line), pc.exited());
}

// Keys stay in the page's queue while the BIOS buffer is full.
void WebClient::take_keys(VirtualPc& pc) {
    char name[32];
    while (pc.keys_waiting() < VirtualPc::keyboard_capacity) {
        const int length = page_next_key(name, sizeof name);
        if (length < 0) return;
        if (const auto key = key_named({name, static_cast<size_t>(length)})) (void)pc.push_key(*key);
    }
}

void WebClient::flush(VirtualPc& pc, Flush) { show(pc); }

void WebClient::await_key(VirtualPc& pc) {
    take_keys(pc);
    while (pc.keys_waiting() == 0) {
        page_wait_for_key();
        take_keys(pc);
    }
    pc.set_ticks(host_ticks());  // a tick wait starts from the time of the key
}

// At most one wait per tick edge: once a tick read has handed out the tick the read before it did, or
// a key check follows a key check, the viewer waits for the clock. A retrace poll never sleeps.
void WebClient::time_passes(VirtualPc& pc, Poll why) {
    if (why == Poll::retrace_poll) return show_once_a_tick(pc);
    const bool checking_again = why == Poll::key_check && last_poll_ == Poll::key_check;
    last_poll_ = why;
    take_keys(pc);
    if (why == Poll::tick_read) return tick_read(pc);
    if (!checking_again) return show_once_a_tick(pc);
    key_check(pc);
}

// The count follows the host clock a tick at a time. A read that finds the count behind the clock moves
// it one tick on at once; so after the browser held the page's timers back (a hidden or frozen tab) the
// viewer makes every step it would have made in that time, and shows the line it should have reached.
void WebClient::tick_read(VirtualPc& pc) {
    const uint32_t handed = pc.ticks(), now = host_ticks();
    const bool again = last_read_tick_ == handed;
    last_read_tick_ = handed;
    if (now < handed) return pc.set_ticks(now);  // past midnight the count starts from 0, as the BIOS's does
    if (now > handed) return catch_up(pc);
    if (!again) return show_once_a_tick(pc);
    show(pc);
    sleep_to_tick(pc, handed + 1, false);
    pc.set_ticks(handed + 1);  // however late the browser woke the page: the reads after this catch up
}

// A loop of key checks does nothing but wait for a key: it sleeps until a key or the next edge, and the
// count is then the clock's.
void WebClient::key_check(VirtualPc& pc) {
    show(pc);
    sleep_to_tick(pc, host_ticks() + 1, true);
    pc.set_ticks(host_ticks());
}

void WebClient::catch_up(VirtualPc& pc) {
    pc.set_ticks(pc.ticks() + 1);
    show_once_a_tick(pc);
    if (++ticks_since_yield_ < ticks_between_yields) return;
    ticks_since_yield_ = 0;
    page_sleep(0, false);  // a long catch-up leaves the page its events now and then
}

// Sleeps while the host clock is in the tick before `tick`, taking in keys; with `until_key` a key ends
// it early. A clock that goes back (midnight) ends it too.
void WebClient::sleep_to_tick(VirtualPc& pc, uint32_t tick, bool until_key) {
    while (host_ticks() + 1 == tick) {
        take_keys(pc);
        if (until_key && pc.keys_waiting() != 0) break;
        page_sleep(std::max(ms_until_tick(tick), 1), until_key);
    }
    take_keys(pc);
    ticks_since_yield_ = 0;
}

// The screen goes out at most once a tick of the host clock while the viewer polls without sleeping.
void WebClient::show_once_a_tick(VirtualPc& pc) {
    const uint32_t now = host_ticks();
    if (now == last_shown_tick_) return;
    last_shown_tick_ = now;
    show(pc);
}

void WebClient::run_interpreter(VirtualPc&, const std::string&, const std::string&) {}

bool WebClient::printer_output(VirtualPc&, std::span<const uint8_t>) {
    page_print();
    return true;
}

// An empty name is refused as a host refuses it; a name that is not created (the viewer's open after a
// failed create) names no file that exists.
OpenedHostFile WebClient::open_host_file(const std::string& path, bool create) {
    if (!create || path.empty()) return {nullptr, ENOENT};
    return {std::make_unique<DownloadFile>(path), 0};
}

}  // namespace selfdoc
