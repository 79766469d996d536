// Loading an image file straight into the segment: no copy of the file outside it, one validation in place.
#include "host/image_load.h"

#include <algorithm>
#include <string>

#include "host/host_file.h"

namespace selfdoc {

std::optional<FileInSegment> read_into_segment(int fd, uint64_t offset, size_t size) {
    if (size > segment_file_room) return std::nullopt;
    FileInSegment file{std::make_unique<DocumentImage>(), {}};
    file.bytes = file.segment->all().subspan(segment_file_start, size);
    if (!read_at(fd, offset, file.bytes)) return std::nullopt;
    return file;
}

LoadedDocument load_image_in_segment(FileInSegment file, std::string_view name) {
    if (auto fault = find_image_fault(file.bytes)) return {nullptr, std::string(name) + ": " + *fault};
    // What lies below the image is the program segment prefix, not the file's header.
    const auto header = file.segment->all().subspan(segment_file_start, mz::header_bytes);
    std::fill(header.begin(), header.end(), uint8_t{0});
    return {std::move(file.segment), {}};
}

}  // namespace selfdoc
