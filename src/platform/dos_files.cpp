// DOS file services of the virtual PC: host files by path, the printer devices and NUL, by handle.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/dos_files.h"
#include "platform/sandbox.h"
#include "platform/virtual_pc.h"

namespace selfdoc {
namespace {

constexpr size_t max_path = 256;  // longer paths, or ones without their zero byte, are refused

// What DOS answers a create or an open that fails for a reason of the host's.
constexpr DosError failed_open_error(bool create) {
    return create ? DosError::access_denied : DosError::file_not_found;
}

// `count` bytes of memory from `start`.
std::vector<uint8_t> bytes_at(const VirtualPc& pc, FarPointer start, uint16_t count) {
    std::vector<uint8_t> bytes(count);
    const uint32_t linear = (uint32_t{start.segment} << 4) + start.offset;
    for (uint16_t i = 0; i < count; ++i) bytes[i] = pc.read_linear(linear + i);
    return bytes;
}

// What is left of `bound` once `used` bytes are taken.
constexpr uint32_t left_of(uint32_t bound, uint32_t used) { return used < bound ? bound - used : 0; }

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

// The record an attempt writes into: for an open of the name whose create just failed (the viewer's
// fallback), the create's own, so that one attempt is one record; else a new one while fewer than
// kept_records are kept, and past them none: the attempt is only counted.
std::optional<size_t> VirtualPc::record_for(std::string name, bool create) {
    const std::optional<FailedCreate> failed = std::exchange(failed_create_, std::nullopt);
    if (!create && failed && failed->name == name) return failed->record;
    if (written_.size() == kept_records) {
        ++written_not_listed_;
        return std::nullopt;
    }
    written_.push_back({std::move(name), 0, {}});
    return written_.size() - 1;
}

// A create or open that fails: recorded with the host's reason, answered with the DOS error `code`.
std::optional<uint16_t> VirtualPc::refuse_open(const std::string& name, bool create, int error, DosError code) {
    const std::optional<size_t> record = record_for(name, create);
    if (record) written_[*record].error = std::string(create ? "create" : "open") + " failed: " + std::strerror(error);
    if (create) failed_create_ = FailedCreate{name, record};
    dos_error_ = code;
    return std::nullopt;
}

std::optional<uint16_t> VirtualPc::take_handle(OpenFile file, std::string name, bool create) {
    const auto free = std::find_if(files_.begin(), files_.end(),
                                   [](const OpenFile& f) { return f.kind == OpenFile::Kind::closed; });
    if (free == files_.end()) {
        if (file.host) (void)file.host->close();
        return refuse_open(name, create, EMFILE, failed_open_error(create));
    }
    file.record = record_for(std::move(name), create);
    if (file.record) written_[*file.record].error.clear();
    *free = std::move(file);
    dos_error_ = DosError::none;
    return static_cast<uint16_t>(first_handle + (free - files_.begin()));
}

// Create: a host file is made or emptied. Open: it must exist, and is opened for reading and writing.
// Under the sandbox the host name is the DOS name inside the working folder, or there is none.
std::optional<uint16_t> VirtualPc::open_target(FarPointer path, bool create) {
    dos_error_ = failed_open_error(create);
    if (drained_) return std::nullopt;
    const std::optional<std::string> name = read_zero_terminated(path, max_path);
    if (!name) return refuse_open("", create, ENAMETOOLONG, dos_error_);
    const std::optional<std::string> host_name = sandboxed_ ? sandboxed_name(*name) : name;
    if (!host_name) return refuse_open(*name, create, ENOENT, DosError::path_not_found);
    OpenFile file;
    switch (dos_target(*host_name)) {
    case DosTarget::printer: file.kind = OpenFile::Kind::printer; break;
    case DosTarget::null_device: file.kind = OpenFile::Kind::null_device; break;
    case DosTarget::host_file: {
        OpenedHostFile opened = client_.open_host_file(*host_name, create);
        if (!opened.file) return refuse_open(*name, create, opened.error, dos_error_);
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
    if (!drained_ && file.record && written_[*file.record].error.empty())
        written_[*file.record].error = std::move(error);
}

// The host file says what failed; the record keeps the first failure.
std::optional<uint16_t> VirtualPc::write_host_file(OpenFile& file, std::span<const uint8_t> bytes) {
    HostWrite written = file.host->write(bytes);
    if (!written.error.empty()) note_error(file, std::move(written.error));
    return written.taken;
}

// What a write may take: all of it, but under the sandbox a file or printer takes sandbox_file_bytes
// at most and the run sandbox_run_bytes; a write that a bound cuts short records why.
uint16_t VirtualPc::write_allowance(const OpenFile& file, uint16_t count) {
    if (!sandboxed_ || file.kind == OpenFile::Kind::null_device) return count;
    const uint32_t file_left = left_of(sandbox_file_bytes, file.taken);
    const uint32_t run_left = left_of(sandbox_run_bytes, output_taken_);
    const uint32_t allowed = std::min({uint32_t{count}, file_left, run_left});
    if (allowed < count) note_error(file, sandbox_short_write(run_left < file_left));
    return static_cast<uint16_t>(allowed);
}

std::optional<uint16_t> VirtualPc::write_target(OpenFile& file, std::span<const uint8_t> bytes) {
    switch (file.kind) {
    case OpenFile::Kind::host_file: return write_host_file(file, bytes);
    case OpenFile::Kind::printer: file.printed.insert(file.printed.end(), bytes.begin(), bytes.end()); break;
    case OpenFile::Kind::null_device:
    case OpenFile::Kind::closed: break;
    }
    return static_cast<uint16_t>(bytes.size());
}

// NUL takes every byte unread. A write that a bound leaves nothing of takes none: with no bytes at all
// it would cut a file instead.
std::optional<uint16_t> VirtualPc::write_file(uint16_t handle, FarPointer buffer, uint16_t count) {
    OpenFile* file = file_of(handle);
    dos_error_ = file ? DosError::none : DosError::invalid_handle;
    if (!file) return std::nullopt;
    const uint16_t allowed = write_allowance(*file, count);
    const bool discarded = file->kind == OpenFile::Kind::null_device;
    std::optional<uint16_t> done = allowed;
    if (!discarded && (allowed > 0 || count == 0)) done = write_target(*file, bytes_at(*this, buffer, allowed));
    if (!done) {
        dos_error_ = DosError::access_denied;
        return std::nullopt;
    }
    file->taken += *done;
    if (!discarded) output_taken_ += *done;
    if (!drained_ && file->record) written_[*file->record].bytes += *done;
    return done;
}

// Closing a printer device hands what it received to the printer, whose failure is the close's.
bool VirtualPc::close_file(uint16_t handle) {
    OpenFile* file = file_of(handle);
    dos_error_ = DosError::invalid_handle;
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
    if (closed) dos_error_ = DosError::none;
    return closed;
}

void VirtualPc::close_all_files() {
    for (size_t i = 0; i < handle_count; ++i) (void)close_file(static_cast<uint16_t>(first_handle + i));
}

}  // namespace selfdoc
