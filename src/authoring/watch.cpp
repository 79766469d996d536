// selfdoc watch: the file's folder watched with inotify, the document loaded again, the view kept.
#include "authoring/watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "base/braced_text.h"
#include "base/screen_geometry.h"
#include "image/stored_fields.h"
#include "render/markup_reading.h"
#include "text/text_encoding.h"

namespace selfdoc {
namespace {

constexpr int settle_ms = 40;  // an editor's save comes as several events: wait for the last

// Watches the file's folder, since editors often save by writing a new file and renaming it over the
// old. A symbolic link is followed: its target's folder is watched too, so that editing the target
// shows, and a link pointed elsewhere has its new target watched from the change on.
class FolderWatch {
public:
    explicit FolderWatch(const std::string& path) : path_(path) {
        fd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        watch(path);
        follow_link();
    }
    ~FolderWatch() {
        if (fd_ >= 0) close(fd_);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    int fd() const { return fd_; }
    // Takes the events that came, waiting a moment for those that follow; true when one names the file.
    bool take_changes() {
        bool changed = false;
        while (read_events(changed)) {
            pollfd more{fd_, POLLIN, 0};
            if (poll(&more, 1, settle_ms) <= 0) break;
        }
        if (changed) follow_link();
        return changed;
    }

private:
    // A name in a folder: the watch of the folder, and the name events must carry.
    struct Watched {
        int folder;
        std::string name;
        bool operator==(const Watched&) const = default;
    };

    void watch(const std::filesystem::path& file) {
        std::filesystem::path folder = file.parent_path();
        if (folder.empty()) folder = ".";
        const int folder_watch = fd_ < 0
                                     ? -1
                                     : inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE);
        const Watched watched{folder_watch, file.filename().string()};
        if (folder_watch >= 0 && std::ranges::find(watched_, watched) == watched_.end()) watched_.push_back(watched);
    }

    // The file a link leads to, through every link on the way.
    void follow_link() {
        std::error_code failed;
        if (!std::filesystem::is_symlink(path_, failed)) return;
        const std::filesystem::path target = std::filesystem::canonical(path_, failed);
        if (!failed) watch(target);
    }

    bool read_events(bool& changed) {
        alignas(inotify_event) char buffer[4096];
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n <= 0) return false;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && std::ranges::find(watched_, Watched{event->wd, event->name}) != watched_.end())
                changed = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
        return true;
    }

    std::string path_;
    int fd_ = -1;
    std::vector<Watched> watched_;  // the path's own name, and each target a link has led to
};

// A message in CP437 for the status row: characters CP437 lacks as their stand-ins, control bytes as
// "?", and "}" as ")" so that the message can stand in a braced text.
std::string cp437_message(std::string text) {
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
        if (c == '}') c = ')';
    }
    const auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    const TextResult stored = stored_text_from_input(bytes, TextEncoding::automatic, TextShaping{0, false, true});
    return {stored.bytes.begin(), stored.bytes.end() - std::min<size_t>(stored.bytes.size(), 2)};  // no CR LF
}

// Why a save does not pack, in the key-help part of the status row: the file's name shortened from its
// start, not the reason, when the whole is too long for it.
std::string reason_shown(const std::string& path, const std::string& error) {
    if (!error.starts_with(path + ": ")) return cp437_message(error).substr(0, key_help_width);
    const std::string reason = cp437_message(error.substr(path.size() + 2));
    std::string name = cp437_message(path);
    const size_t room = key_help_width - std::min<size_t>(key_help_width, reason.size() + 2);
    if (name.size() > room) name = room > 3 ? "..." + name.substr(name.size() - (room - 3)) : "";
    return (name.empty() ? reason : name + ": " + reason).substr(0, key_help_width);
}

void show_reason(DocumentImage& image, const std::string& reason) {
    auto help = image.bytes(field::status_line).first(key_help_width);
    std::ranges::fill(help, ' ');
    std::copy_n(reason.begin(), std::min<size_t>(reason.size(), help.size()), help.begin());
}

// The page's own key help gives way to the reason: each F command of the text, with its braced text,
// becomes one that sets the reason, so that no page hides it while the save does not pack.
void key_help_commands_show(DocumentImage& image, const std::string& reason) {
    const auto text = image.bytes(Block{field::text_address, image.get(field::text_length)});
    std::vector<uint8_t> out;
    size_t kept = 0;  // the bytes before this are in `out`
    for (size_t at = next_tilde(text, 0); at < text.size(); at = next_tilde(text, at)) {
        const TildeReading code = read_tilde(text, at);
        const size_t start = at;
        at = code.end;
        if (code.code != TildeCode::command || code.letter != 'F') continue;
        out.insert(out.end(), text.begin() + static_cast<long>(kept), text.begin() + static_cast<long>(start));
        // A braced text that a CR ended took the line's CR: the new one gives it back.
        const std::string command = "~/F{" + reason + "}" + (text[code.end - 1] == carriage_return ? "\r" : "");
        out.insert(out.end(), command.begin(), command.end());
        kept = code.end;
    }
    if (kept == 0) return;
    out.insert(out.end(), text.begin() + static_cast<long>(kept), text.end());
    const size_t table = 2 * static_cast<size_t>(image.get(field::line_count));
    if (out.size() + table <= max_text_and_table) write_text_and_line_table(image, out);
}

// The old view on the new document: its top line bounded to the document's last full page.
void keep_view(DocumentImage& image, int16_t top_line, int16_t column_offset) {
    const int last_top = std::max(0, last_full_page(image.get(field::line_count)));
    image.set(field::top_line, static_cast<int16_t>(std::clamp<int>(top_line, 0, last_top)));
    image.set(field::column_offset, column_offset);
}

}  // namespace

int watch_document(const std::string& path, const DocumentImage& first, const std::function<LoadedDocument()>& load,
                   TerminalOptions options) {
    FolderWatch watch(path);
    auto good = std::make_unique<DocumentImage>(first);
    auto shown = std::make_unique<DocumentImage>(first);
    options.wake_fd = watch.fd();
    for (;;) {
        const TerminalRun run = run_in_terminal(*shown, options);
        if (!run.woken) return run.exit_code;
        options.keep_view = true;
        if (!watch.take_changes()) continue;
        const int16_t top = shown->get(field::top_line), column = shown->get(field::column_offset);
        LoadedDocument next = load();
        const bool packs = next.image != nullptr;
        if (packs) {
            good = std::move(next.image);
            options.pager_keys = next.plain;
        }
        shown = std::make_unique<DocumentImage>(*good);
        if (packs && options.pager_keys) use_pager_key_help(*shown);
        if (!packs) {
            const std::string reason = reason_shown(path, next.error);
            show_reason(*shown, reason);
            key_help_commands_show(*shown, reason);
        }
        keep_view(*shown, top, column);
    }
}

}  // namespace selfdoc
