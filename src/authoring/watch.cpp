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

// The reason a text does not pack, in the key-help part of the status row.
void show_reason(DocumentImage& image, const std::string& reason) {
    auto help = image.bytes(field::status_line).first(key_help_width);
    std::ranges::fill(help, ' ');
    std::copy_n(reason.begin(), std::min<size_t>(reason.size(), help.size()), help.begin());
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
        if (packs) good = std::move(next.image);
        shown = std::make_unique<DocumentImage>(*good);
        if (!packs) show_reason(*shown, next.error);
        keep_view(*shown, top, column);
    }
}

}  // namespace selfdoc
