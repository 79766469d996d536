// DOS file services of the virtual PC: host files by path, the printer devices and NUL, by handle.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/dos_files.h"
#include "platform/virtual_pc.h"

namespace selfdoc {
namespace {

constexpr size_t max_path = 256;  // longer paths, or ones without their zero byte, are refused

// The device part of a name: what stands before its colon and its extension.
std::string_view device_part(std::string_view name) {
    if (!name.empty() && name.back() == ':') name.remove_suffix(1);
    return name.substr(0, name.find('.'));
}

bool same_name(std::string_view name, std::string_view device) {
    name = device_part(name);
    return name.size() == device.size() && std::equal(name.begin(), name.end(), device.begin(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) == b;
           });
}

}  // namespace

DosTarget dos_target(std::string_view name) {
    for (std::string_view printer : {"LPT1", "LPT2", "PRN"})
        if (same_name(name, printer)) return DosTarget::printer;
    if (same_name(name, "NUL")) return DosTarget::null_device;
    return DosTarget::host_file;
}

// The record an attempt writes into: a new one, or, for an open of the name whose create just failed
// (the viewer's fallback), the create's own, so that one attempt is one record.
size_t VirtualPc::record_for(std::string name, bool create) {
    const std::optional<size_t> failed = std::exchange(failed_create_, std::nullopt);
    if (!create && failed && written_[*failed].name == name) return *failed;
    written_.push_back({std::move(name), 0, {}});
    return written_.size() - 1;
}

void VirtualPc::record_failed_open(const std::string& name, bool create, int error) {
    const size_t record = record_for(name, create);
    written_[record].error = std::string(create ? "create" : "open") + " failed: " + std::strerror(error);
    if (create) failed_create_ = record;
}

std::optional<uint16_t> VirtualPc::take_handle(OpenFile file, std::string name, bool create) {
    const auto free = std::find_if(files_.begin(), files_.end(),
                                   [](const OpenFile& f) { return f.kind == OpenFile::Kind::closed; });
    if (free == files_.end()) {
        if (file.host) (void)file.host->close();
        record_failed_open(name, create, EMFILE);
        return std::nullopt;
    }
    file.record = record_for(std::move(name), create);
    written_[file.record].error.clear();
    *free = std::move(file);
    return static_cast<uint16_t>(first_handle + (free - files_.begin()));
}

// Create: a host file is made or emptied. Open: it must exist, and is opened for reading and writing.
std::optional<uint16_t> VirtualPc::open_target(FarPointer path, bool create) {
    if (drained_) return std::nullopt;
    const std::optional<std::string> name = read_zero_terminated(path, max_path);
    if (!name) {
        record_failed_open("", create, ENAMETOOLONG);
        return std::nullopt;
    }
    OpenFile file;
    switch (dos_target(*name)) {
    case DosTarget::printer: file.kind = OpenFile::Kind::printer; break;
    case DosTarget::null_device: file.kind = OpenFile::Kind::null_device; break;
    case DosTarget::host_file: {
        OpenedHostFile opened = client_.open_host_file(*name, create);
        if (!opened.file) {
            record_failed_open(*name, create, opened.error);
            return std::nullopt;
        }
        file.host = std::move(opened.file);
        file.kind = OpenFile::Kind::host_file;
        break;
    }
    }
    return take_handle(std::move(file), *name, create);
}

std::optional<uint16_t> VirtualPc::create_file(FarPointer path) { return open_target(path, true); }

std::optional<uint16_t> VirtualPc::open_file(FarPointer path) { return open_target(path, false); }

VirtualPc::OpenFile* VirtualPc::file_of(uint16_t handle) {
    if (handle < first_handle || handle >= first_handle + handle_count) return nullptr;
    OpenFile& file = files_[handle - first_handle];
    return file.kind == OpenFile::Kind::closed ? nullptr : &file;
}

// The first failure of an attempt is the one its record keeps.
void VirtualPc::note_error(const OpenFile& file, std::string error) {
    if (!drained_ && written_[file.record].error.empty()) written_[file.record].error = std::move(error);
}

// The host file says what failed; the record keeps the first failure.
std::optional<uint16_t> VirtualPc::write_host_file(OpenFile& file, std::span<const uint8_t> bytes) {
    HostWrite written = file.host->write(bytes);
    if (!written.error.empty()) note_error(file, std::move(written.error));
    return written.taken;
}

std::optional<uint16_t> VirtualPc::write_file(uint16_t handle, FarPointer buffer, uint16_t count) {
    OpenFile* file = file_of(handle);
    if (!file) return std::nullopt;
    std::vector<uint8_t> bytes(count);
    const uint32_t start = (uint32_t{buffer.segment} << 4) + buffer.offset;
    for (uint16_t i = 0; i < count; ++i) bytes[i] = read_linear(start + i);
    std::optional<uint16_t> done = count;
    switch (file->kind) {
    case OpenFile::Kind::host_file: done = write_host_file(*file, bytes); break;
    case OpenFile::Kind::printer: file->printed.insert(file->printed.end(), bytes.begin(), bytes.end()); break;
    case OpenFile::Kind::null_device:
    case OpenFile::Kind::closed: break;
    }
    if (!drained_ && done) written_[file->record].bytes += *done;
    return done;
}

// Closing a printer device hands what it received to the printer, whose failure is the close's.
bool VirtualPc::close_file(uint16_t handle) {
    OpenFile* file = file_of(handle);
    if (!file) return false;
    bool closed = true;
    if (file->kind == OpenFile::Kind::host_file) {
        if (std::string error = file->host->close(); !error.empty()) {
            note_error(*file, std::move(error));
            closed = false;
        }
    }
    if (file->kind == OpenFile::Kind::printer && !drained_ && !client_.printer_output(*this, file->printed)) {
        note_error(*file, "printer failed");
        closed = false;
    }
    *file = OpenFile{};
    return closed;
}

void VirtualPc::close_all_files() {
    for (size_t i = 0; i < handle_count; ++i) (void)close_file(static_cast<uint16_t>(first_handle + i));
}

}  // namespace selfdoc
