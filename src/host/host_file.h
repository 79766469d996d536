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

// Writes `bytes` as the whole of `path`; returns the error, empty on success.
std::string write_file_bytes(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace selfdoc
