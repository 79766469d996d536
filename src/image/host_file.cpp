// Whole-file reads and writes on the host, for the image commands and document loading.
#include "image/host_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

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
    FileBytes out;
    out.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
