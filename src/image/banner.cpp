// The banner a DOS listing of an image shows.
#include "image/banner.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace selfdoc {
namespace {

using namespace std::string_view_literals;

// Adjacent literals join at compile time, so a longer SELFDOC_VERSION leaves fewer bytes for the
// notice.
constexpr std::string_view identification = "selfdoc " SELFDOC_VERSION " self-displaying document";
constexpr std::string_view second_line = "Text and viewer settings in one DOS executable.";
// The lone LF follows the seventh line's CR LF and so shows as an empty line; 1Ah is the DOS
// end-of-file mark, where TYPE stops.
constexpr std::string_view closing = "\nenter the name of the file from the DOS prompt.\r\n\x1A";

constexpr std::array<std::string_view, notice_lines> our_notice = {
    "This file is a DOS program that shows this document."sv,
    "On other systems, open it with selfdoc:"sv,
    "    selfdoc view DOCUMENT.EXE"sv,
    "Its text comes out with: selfdoc unpack DOCUMENT.EXE"sv,
    ""sv,
};

// Bytes the seven banner lines may hold between them: the banner less their CR LFs and the closing.
constexpr size_t line_room = field::banner.width - 7 * 2 - closing.size();

// Keeps the unsigned subtraction for `room` in check_notice from wrapping.
static_assert(identification.size() + second_line.size() <= line_room);

// Returns the first fault, or nullopt when the notice fits; lengths are in bytes, one per CP437
// character.
std::optional<std::string> check_notice(std::span<const std::string> notice) {
    if (notice.size() > notice_lines)
        return "the notice has " + std::to_string(notice.size()) + " lines; at most 5 fit";
    size_t total = 0;
    for (size_t i = 0; i < notice.size(); ++i) {
        if (notice[i].size() > banner_line_limit)
            return "notice line " + std::to_string(i + 1) + " has " + std::to_string(notice[i].size()) +
                   " characters; at most 79 fit";
        total += notice[i].size();
    }
    const size_t room = line_room - identification.size() - second_line.size();
    if (total > room)
        return "the notice takes " + std::to_string(total) + " bytes; at most " + std::to_string(room) + " fit";
    return std::nullopt;
}

// Pads the lines with trailing spaces, our second line first, until they hold `line_room` bytes.
void pad_lines(std::array<std::string, 7>& lines) {
    // A total within `line_room` always reaches it here: six lines of 79 hold 474 bytes, more than
    // the 389 - 14 - 51 = 324 wanted.
    size_t total = 0;
    for (const auto& line : lines) total += line.size();
    for (size_t i = 1; i < lines.size() && total < line_room; ++i) {
        // The inner min stops the subtraction wrapping on an overlong line. The 47-byte second
        // line gets 32 spaces if that many are still wanted.
        const size_t add = std::min(banner_line_limit - std::min(banner_line_limit, lines[i].size()),
                                    line_room - total);
        lines[i].append(add, ' ');
        total += add;
    }
}

}  // namespace

std::span<const std::string_view> default_notice() { return our_notice; }

// A fault returns before the image is touched.
std::optional<std::string> write_banner(DocumentImage& image, std::span<const std::string> notice) {
    if (auto fault = check_notice(notice)) return fault;
    std::array<std::string, 7> lines{std::string(identification), std::string(second_line)};
    // The checked count keeps this copy inside the array; unfilled entries stay empty strings for
    // pad_lines to fill.
    std::copy(notice.begin(), notice.end(), lines.begin() + 2);
    pad_lines(lines);
    std::string banner;
    for (const auto& line : lines) banner += line + "\r\n";
    banner += closing;
    const std::string_view shown = std::string_view(banner).substr(0, field::banner.width);
    std::copy(shown.begin(), shown.end(), image.bytes(field::banner).begin());
    return std::nullopt;
}

}  // namespace selfdoc
