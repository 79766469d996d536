// DOS file services of the virtual PC: host files by path, the printer devices and NUL, by handle.
#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/dos_files.h"
#include "platform/virtual_pc.h"

namespace selfdoc {
namespace {

constexpr size_t max_path = 256;  // longer paths, or ones without their zero byte, are refused

bool same_name(std::string_view name, std::string_view device) {
    if (!name.empty() && name.back() == ':') name.remove_suffix(1);
    return name.size() == device.size() &&
           std::equal(name.begin(), name.end(), device.begin(),
                      [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
}

}  // namespace

DosTarget dos_target(std::string_view name) {
    for (std::string_view printer : {"LPT1", "LPT2", "PRN"})
        if (same_name(name, printer)) return DosTarget::printer;
    if (same_name(name, "NUL")) return DosTarget::null_device;
    return DosTarget::host_file;
}

std::optional<uint16_t> VirtualPc::take_handle(OpenFile file, std::string name) {
    const auto free = std::find_if(files_.begin(), files_.end(), [](const OpenFile& f) { return f.kind == OpenFile::Kind::closed; });
    if (free == files_.end()) {
        if (file.host) (void)file.host->close();
        return std::nullopt;
    }
    file.record = written_.size();
    written_.push_back({std::move(name), 0});
    *free = std::move(file);
    return static_cast<uint16_t>(first_handle + (free - files_.begin()));
}

// Create: a host file is made or emptied. Open: it must exist, and is opened for reading and writing.
std::optional<uint16_t> VirtualPc::open_target(FarPointer path, bool create) {
    if (drained_) return std::nullopt;
    const std::optional<std::string> name = read_zero_terminated(path, max_path);
    if (!name) return std::nullopt;
    OpenFile file;
    switch (dos_target(*name)) {
    case DosTarget::printer: file.kind = OpenFile::Kind::printer; break;
    case DosTarget::null_device: file.kind = OpenFile::Kind::null_device; break;
    case DosTarget::host_file: {
        file.host = client_.open_host_file(*name, create);
        if (!file.host) return std::nullopt;
        file.kind = OpenFile::Kind::host_file;
        break;
    }
    }
    return take_handle(std::move(file), *name);
}

std::optional<uint16_t> VirtualPc::create_file(FarPointer path) { return open_target(path, true); }

std::optional<uint16_t> VirtualPc::open_file(FarPointer path) { return open_target(path, false); }

VirtualPc::OpenFile* VirtualPc::file_of(uint16_t handle) {
    if (handle < first_handle || handle >= first_handle + handle_count) return nullptr;
    OpenFile& file = files_[handle - first_handle];
    return file.kind == OpenFile::Kind::closed ? nullptr : &file;
}

void VirtualPc::write_file(uint16_t handle, FarPointer buffer, uint16_t count) {
    OpenFile* file = file_of(handle);
    if (!file) return;
    std::vector<uint8_t> bytes(count);
    const uint32_t start = (uint32_t{buffer.segment} << 4) + buffer.offset;
    for (uint16_t i = 0; i < count; ++i) bytes[i] = read_linear(start + i);
    size_t done = 0;
    switch (file->kind) {
    case OpenFile::Kind::host_file: done = file->host->write(bytes).value_or(0); break;
    case OpenFile::Kind::printer: file->printed.insert(file->printed.end(), bytes.begin(), bytes.end()); [[fallthrough]];
    case OpenFile::Kind::null_device: done = bytes.size(); break;
    case OpenFile::Kind::closed: break;
    }
    if (!drained_) written_[file->record].bytes += static_cast<uint32_t>(done);
}

// Closing a printer device hands what it received to the printer.
void VirtualPc::close_file(uint16_t handle) {
    OpenFile* file = file_of(handle);
    if (!file) return;
    if (file->kind == OpenFile::Kind::host_file) (void)file->host->close();
    if (file->kind == OpenFile::Kind::printer && !drained_) client_.printer_output(*this, file->printed);
    *file = OpenFile{};
}

void VirtualPc::close_all_files() {
    for (size_t i = 0; i < handle_count; ++i) close_file(static_cast<uint16_t>(first_handle + i));
}

}  // namespace selfdoc
