// Reading and writing whole host files, with one-line errors that name the file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/abnormal_end.h"

namespace selfdoc {

struct FileBytes {
    std::vector<uint8_t> bytes;
    std::string error;  // e.g. "NOTES.TXT: cannot be read: No such file or directory"
    bool ok() const { return error.empty(); }
};

// The most a file read here may hold: far more than any document or selfdoc executable.
inline constexpr size_t max_file_bytes = size_t{64} << 20;
// The error for a file of more than max_file_bytes: "NOTES.TXT: is too large (more than 64 MiB)".
std::string too_large(std::string_view path);

FileBytes read_file_bytes(const std::string& path);
// The same for a file already open, named `path` in its messages: a regular file in one read of its size.
FileBytes read_open_file(int fd, const std::string& path);
// Reads all of `out` from `offset` of a file; false on an error or a short read.
bool read_at(int fd, uint64_t offset, std::span<uint8_t> out);

// The same for a file that must be a regular file, opened without waiting: a FIFO, a device or a
// folder at `path` is refused by what it is ("NOTES.TXT: is a FIFO"), and nothing blocks on it.
FileBytes read_regular_file(const std::string& path);

// A file written in pieces that replaces `path` whole. The pieces go to a new file beside it, which
// commit() renames over it once all are written and on the disk; a failed write, an end without
// commit(), or a signal that ends the process removes the new file and leaves the old one as it was.
// A device or a pipe at `path` is written in place: there is nothing to replace.
class ReplacingFile {
public:
    explicit ReplacingFile(const std::string& path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool write(std::span<const uint8_t> bytes);  // false once anything has failed
    std::string commit();                        // the error, empty on success
    const std::string& error() const { return error_; }

private:
    void fail(const char* what);
    void open_beside();

    std::string path_;       // as its messages name it
    std::string target_;     // the file replaced: a symbolic link's target, so that the link stays
    std::string temporary_;  // the new file beside it; empty when the target is written in place
    int fd_ = -1;
    std::string error_;
    std::optional<RemovedAtAbnormalEnd> guard_;
};

// Writes `bytes` as the whole of `path`; returns the error, empty on success.
std::string write_file_bytes(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace selfdoc
