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

FileBytes read_file_bytes(const std::string& path);

// Writes `bytes` as the whole of `path`; returns the error, empty on success.
std::string write_file_bytes(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace selfdoc
