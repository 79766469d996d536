// Whole-file reads and writes on the host, for the image commands and document loading.
#include "image/host_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace selfdoc {
namespace {

std::string failure(const std::string& path, const char* what) {
    return path + ": " + what + ": " + std::strerror(errno);
}

}  // namespace

FileBytes read_file_bytes(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return {{}, path + ": is a directory"};
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return {{}, failure(path, "cannot be read")};
    // Read in pieces up to the bound, so that an endless file (a device, a pipe) ends with an error.
    FileBytes out;
    char piece[1 << 16];
    while (in.read(piece, sizeof piece) || in.gcount() > 0) {
        out.bytes.insert(out.bytes.end(), piece, piece + in.gcount());
        if (out.bytes.size() > max_file_bytes)
            return {{}, path + ": is too large (more than " + std::to_string(max_file_bytes >> 20) + " MiB)"};
    }
    if (in.bad()) return {{}, failure(path, "cannot be read")};
    return out;
}

std::string write_file_bytes(const std::string& path, std::span<const uint8_t> bytes) {
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return failure(path, "cannot be written");
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) return failure(path, "cannot be written");
    return {};
}

}  // namespace selfdoc
