// Reading and writing whole host files, with one-line errors that name the file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace selfdoc {

struct FileBytes {
    std::vector<uint8_t> bytes;
    std::string error;  // e.g. "NOTES.TXT: cannot be read: No such file or directory"
    bool ok() const { return error.empty(); }
};

// The most a file read here may hold: far more than any document or selfdoc executable.
inline constexpr size_t max_file_bytes = size_t{64} << 20;

FileBytes read_file_bytes(const std::string& path);
// The same for a file already open, named `path` in its messages: a regular file in one read of its size.
FileBytes read_open_file(int fd, const std::string& path);
// Reads all of `out` from `offset` of a file; false on an error or a short read.
bool read_at(int fd, uint64_t offset, std::span<uint8_t> out);

// Writes `bytes` as the whole of `path`; returns the error, empty on success.
std::string write_file_bytes(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace selfdoc
