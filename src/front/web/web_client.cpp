// The web page's client of the virtual PC: the page's keys in, video memory out to the canvas, real time.
#include "front/web/web_client.h"

#include <emscripten.h>

#include <cerrno>

#include "front/key_script.h"
#include "front/tick_clock.h"

namespace selfdoc {
namespace {

// The page's side (web/selfdoc.js), reached through the module object it created.
// clang-format off
EM_JS(void, page_show, (const uint8_t* video, int row, int column, int ended), {
    Module.page.show(HEAPU8.subarray(video, video + 4000), row, column, ended != 0);
});
// The page queues keys as the key script writes them ("a", "<PgDn>", "<Ctrl-B>"); -1: none queued.
EM_JS(int, page_next_key, (char* buffer, int capacity), {
    const key = Module.page.nextKey();
    return key === null ? -1 : stringToUTF8(key, buffer, capacity);
});
EM_JS(void, page_print, (const uint8_t* bytes, int length), {
    Module.page.print(HEAPU8.slice(bytes, bytes + length));
});
EM_JS(void, page_download, (const char* name, const uint8_t* bytes, int length), {
    Module.page.download(UTF8ToString(name), HEAPU8.slice(bytes, bytes + length));
});
// The two waits: the thread goes back to the browser, and the viewer resumes where it stood.
EM_JS(void, page_wait_for_key, (), {
    return Asyncify.handleSleep(function(wake) { Module.page.waitForKey(wake); });
});
EM_JS(void, page_sleep, (int ms, int until_key), {
    return Asyncify.handleSleep(function(wake) { Module.page.sleep(ms, until_key != 0, wake); });
});
// clang-format on

constexpr int64_t nanoseconds_per_ms = 1'000'000;

uint32_t host_ticks() { return ticks_at(nanoseconds_since_midnight()); }

int ms_until_tick(uint32_t tick) {
    const int64_t left = tick_start(tick) - nanoseconds_since_midnight();
    if (left <= 0) return 0;
    return static_cast<int>((left + nanoseconds_per_ms - 1) / nanoseconds_per_ms);
}

// The bytes of a created file, offered as a download of its name once it is closed.
class DownloadFile final : public HostFile {
public:
    explicit DownloadFile(std::string name) : name_(std::move(name)) {}
    HostWrite write(std::span<const uint8_t> bytes) override {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return {static_cast<uint16_t>(bytes.size()), {}};
    }
    std::string close() override {
        page_download(name_.c_str(), bytes_.data(), static_cast<int>(bytes_.size()));
        return {};
    }

private:
    std::string name_;
    std::vector<uint8_t> bytes_;
};

// A queued key as the key script maps it to the scan code and character of a US PC keyboard.
std::optional<KeyPress> key_named(std::string_view script) {
    const KeyScriptParse parsed = parse_key_script(script);
    if (!parsed.script || parsed.script->keys.size() != 1) return std::nullopt;
    return parsed.script->keys[0].key;
}

}  // namespace

void WebClient::show(VirtualPc& pc) {
    (void)pc.take_scrolls();  // the canvas is drawn from video memory; scrolls need no replay
    page_show(pc.video().data(), pc.cursor().row, pc.cursor().column, pc.exited());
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

// Sleeps until the clock reaches the next tick, taking in keys; with `until_key` a key ends it early.
void WebClient::sleep_to_next_tick(VirtualPc& pc, bool until_key) {
    const uint32_t next = host_ticks() + 1;
    for (int wait = ms_until_tick(next); wait > 0; wait = ms_until_tick(next)) {
        take_keys(pc);
        if (until_key && pc.keys_waiting() != 0) break;
        page_sleep(wait, until_key);
    }
    take_keys(pc);
    pc.set_ticks(host_ticks());
}

// The screen goes out at most once a tick while the viewer polls without sleeping.
void WebClient::show_once_a_tick(VirtualPc& pc) {
    const uint32_t now = host_ticks();
    pc.set_ticks(now);
    if (now == last_shown_tick_) return;
    last_shown_tick_ = now;
    show(pc);
}

// At most one wait per tick edge: once a tick read has handed out the tick the read before it did, the
// viewer waits for the clock, and sleeps to the next edge; a key check sleeps (until a key or the edge)
// only in a loop of key checks, where the viewer does nothing but wait for a key. A retrace poll never sleeps.
void WebClient::time_passes(VirtualPc& pc, Poll why) {
    if (why == Poll::retrace_poll) return show_once_a_tick(pc);
    const bool checking_again = why == Poll::key_check && last_poll_ == Poll::key_check;
    const bool same_tick = why == Poll::tick_read && last_read_tick_ == pc.ticks();
    last_poll_ = why;
    if (why == Poll::tick_read) last_read_tick_ = pc.ticks();
    take_keys(pc);
    if (!same_tick && !checking_again) return show_once_a_tick(pc);
    show(pc);
    sleep_to_next_tick(pc, checking_again);
}

void WebClient::run_interpreter(VirtualPc&, const std::string&, const std::string&) {}

bool WebClient::printer_output(VirtualPc&, std::span<const uint8_t> bytes) {
    page_print(bytes.data(), static_cast<int>(bytes.size()));
    return true;
}

// An empty name is refused as a host refuses it; a name that is not created (the viewer's open after a
// failed create) names no file that exists.
OpenedHostFile WebClient::open_host_file(const std::string& path, bool create) {
    if (!create || path.empty()) return {nullptr, ENOENT};
    return {std::make_unique<DownloadFile>(path), 0};
}

}  // namespace selfdoc
