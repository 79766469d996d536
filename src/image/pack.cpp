// Packing a text into a new image file, writing a loaded image back as a file, and the --set fields.
#include "image/pack.h"

#include <algorithm>
#include <memory>

#include "image/banner.h"
#include "image/dos_viewer.h"
#include "image/mz_header.h"
#include "image/named_byte_field.h"
#include "image/stored_fields.h"
#include "text/number_text.h"

namespace selfdoc {
namespace {

constexpr size_t title_limit = 80;  // the bytes of title_line that the title bar shows

// The fields --set may give a value, in the order its message lists them.
constexpr NamedByteField settable_fields[] = {
    byte_field_named("text_attribute"), byte_field_named("direct_video"),   byte_field_named("restricted_keys"),
    byte_field_named("pending_marker"), byte_field_named("pending_search"), byte_field_named("auto_scroll_request"),
    byte_field_named("hide_text"),
};

std::string with_name(std::string_view name, std::string_view message) {
    return std::string(name) + ": " + std::string(message);
}

// The title in CP437, at most 80 bytes.
TextResult title_bytes(const PackOptions& options) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is the title;
    // "docs/NOTES.TXT" gives "NOTES.TXT".
    const std::string title = options.title.value_or(options.name.substr(options.name.rfind('/') + 1));
    // Conversion comes before the length test, so the limit counts CP437 bytes: an accented letter
    // of two UTF-8 bytes counts once.
    auto result = cp437_from_line(title);
    if (!result.ok()) result.error = "title, " + result.error;
    else if (result.bytes.size() > title_limit)
        result.error = "title has " + std::to_string(result.bytes.size()) + " characters; at most 80 fit";
    return result;
}

// The notice's lines in CP437, without their line ends.
struct NoticeLines {
    std::vector<std::string> lines;
    std::string error;
};

// A notice given by the user is converted as a text is, and a conversion fault comes back in
// `error` without a file name; pack_image adds that.
NoticeLines notice_lines_of(const PackOptions& options) {
    NoticeLines out;
    if (!options.notice) {
        for (auto line : default_notice()) out.lines.emplace_back(line);
        return out;
    }
    const auto text = stored_text_from_input(*options.notice, TextEncoding::automatic);
    if (!text.ok()) {
        out.error = text.error;
        return out;
    }
    const std::string all(text.bytes.begin(), text.bytes.end());
    for (size_t start = 0; start < all.size();) {
        // The split relies on every line, the last included, ending in CR LF. For "A\r\nB\r\n" the
        // starts are 0 and 3, and the next start, 6, equals the size and ends the loop.
        const size_t end = all.find("\r\n", start);
        out.lines.push_back(all.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

std::optional<uint8_t> parse_byte(std::string_view text) {
    const auto value = number_value(text);
    // The range is tested before the cast, so 256 is refused instead of being stored as 0.
    if (!value || *value > 0xFF) return std::nullopt;
    return static_cast<uint8_t>(*value);
}

}  // namespace

// The text is converted straight into the image's text area: no copy of it is made outside the image.
PackedImage pack_image(std::span<const uint8_t> input, const PackOptions& options) {
    auto image = std::make_unique<DocumentImage>();
    // The span limits the conversion to the room that text and LineTable share. The table's own
    // share is only known once the line feeds are counted, so it is checked below.
    const auto text_area = image->all().subspan(field::text_address, max_text_and_table);
    const auto text = stored_text_into(text_area, input, options.encoding,
                                       TextShaping{options.tab_stop, options.plain, options.substitute,
                                                   options.lone_cr_ends_line});
    // The count of lacking characters goes along with the error, so a caller can tell this refusal
    // from others.
    if (!text.ok()) return {nullptr, with_name(options.name, text.error), 0, text.lacking};
    // The LineTable takes two bytes for the first line and two more for each line feed, as
    // write_line_table lays it out: 100 bytes with 3 line feeds need 100 + 2 * 4 = 108.
    const uint64_t needed = text.length + 2 * (uint64_t{text.line_feeds} + 1);
    if (needed > max_text_and_table)
        return {nullptr, with_name(options.name, "text and line table take " + std::to_string(needed) +
                                                     " bytes; at most " + std::to_string(max_text_and_table) + " fit")};
    const auto title = title_bytes(options);
    if (!title.ok()) return {nullptr, with_name(options.name, title.error)};
    const auto notice = notice_lines_of(options);
    if (!notice.error.empty()) return {nullptr, with_name(options.notice_name, notice.error)};

    lay_dos_viewer(*image);
    if (auto fault = write_banner(*image, notice.lines))
        return {nullptr, with_name(options.notice ? options.notice_name : options.name, *fault)};
    write_stored_fields(*image, title.bytes);
    // The text is already in place, so only the table is written. The size check above guarantees
    // that the length fits 16 bits and that the table stays inside the segment.
    write_line_table(*image, static_cast<uint16_t>(text.length));
    // Settings come after write_stored_fields, which would otherwise put text_attribute back to
    // its default. When a field is set twice, the last value stays.
    for (const auto& setting : options.settings) image->set(setting.field, setting.value);
    return {std::move(image), {}, text.substituted};
}

PackResult pack_document(std::span<const uint8_t> input, const PackOptions& options) {
    const PackedImage packed = pack_image(input, options);
    // A null image marks the failure, and the error and the lacking count are handed on unchanged.
    if (!packed.image) return {{}, packed.error, 0, packed.lacking};
    return {image_file_bytes(*packed.image), {}, packed.substituted};
}

std::vector<uint8_t> image_file_bytes(const DocumentImage& image) {
    const uint32_t room = DocumentImage::size - psp::image_start;
    const uint16_t entries = image.word(field::line_count.address);  // unsigned here: a size, not a comparison
    // A text of 1000 bytes with 20 table entries gives 5736 + 1000 + 40 = 6776 image bytes, and a
    // file of 6840 with the header. The bound by `room` keeps the subspan below inside the segment
    // whatever the two counts say.
    const uint32_t size = std::min(mz::image_size(image.get(field::text_length), entries), room);
    std::vector<uint8_t> file(mz::header_bytes + size);
    mz::write_header(std::span<uint8_t, mz::header_bytes>(file.data(), mz::header_bytes), size);
    const auto bytes = image.all().subspan(psp::image_start, size);
    std::copy(bytes.begin(), bytes.end(), file.begin() + mz::header_bytes);
    return file;
}

SettingParse parse_field_setting(std::string_view text) {
    // The first equals sign divides name from value; a later one belongs to the value, which then
    // fails as a number.
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) return {std::nullopt, "expected NAME=VALUE, got '" + std::string(text) + "'"};
    const auto name = text.substr(0, equals), value_text = text.substr(equals + 1);
    // The name has to match exactly, in case too, and an empty name ends as an unknown field.
    const auto known = std::find_if(std::begin(settable_fields), std::end(settable_fields),
                                    [name](const NamedByteField& s) { return s.name == name; });
    if (known == std::end(settable_fields))
        return {std::nullopt, "unknown field '" + std::string(name) + "'; settable: " + settable_field_names()};
    const bool digit = value_text.size() == 1 && value_text[0] >= '0' && value_text[0] <= '9';
    // Only a single digit is taken as a character. Anything longer is a number, so "53" stores 35h
    // just as "5" does, and a zero byte has to be written as "0x00".
    if (known->name == "pending_marker" && digit)
        return {FieldSetting{known->field, static_cast<uint8_t>(value_text[0])}, {}};
    const auto value = parse_byte(value_text);
    if (!value)
        return {std::nullopt, "bad value '" + std::string(value_text) + "' for " + std::string(name) +
                                  ": expected 0 to 255, decimal or 0x hexadecimal"};
    return {FieldSetting{known->field, *value}, {}};
}

// The list is built from the table itself, so a field added there shows up in the error message
// and the help without another change.
std::string settable_field_names() {
    std::string names;
    for (const auto& s : settable_fields) names += (names.empty() ? "" : ", ") + std::string(s.name);
    return names;
}

}  // namespace selfdoc
