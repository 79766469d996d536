// Reading a file straight into a segment, where an image file's bytes lie when it runs, and loading the
// image there: one read, no copy of the file outside the segment, one validation in place.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "image/image_reader.h"
#include "image/mz_header.h"

namespace selfdoc {

// The file's 64-byte header goes just below load address 0100h and the image from 0100h, so that
// header and image lie together as in the file.
inline constexpr size_t segment_file_start = psp::image_start - mz::header_bytes;
// The most bytes of a file that the segment holds so.
inline constexpr size_t segment_file_room = DocumentImage::size - segment_file_start;

struct FileInSegment {
    std::unique_ptr<DocumentImage> segment;  // zeroed but for the file's bytes
    std::span<uint8_t> bytes;                // the file's bytes in it
};

// `size` bytes (at most segment_file_room) from `offset` of the open file, in one read; nothing when
// the file gives fewer.
std::optional<FileInSegment> read_into_segment(int fd, uint64_t offset, size_t size);

// The image file in `file` validated where it lies and loaded, or the error "NAME: fault".
LoadedDocument load_image_in_segment(FileInSegment file, std::string_view name);

}  // namespace selfdoc
