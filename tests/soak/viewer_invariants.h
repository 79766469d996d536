// What must hold whenever the viewer waits for a key, whatever the document and the keys: shared by the soak and the fuzz target.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "layout/document_image.h"

namespace selfdoc::invariants {

// A run of bytes that no key and no document command may change.
struct FixedBytes {
    const char* name;
    uint16_t address;
    uint16_t width;
};

// Fixed texts, tables, reserved bytes, the maximum-length bytes of the fields, the fixed parts of the
// status bar and of the parameter block, and the bytes right around the fields that braced texts fill.
// clang-format off
inline constexpr std::array fixed_bytes{
    FixedBytes{"entry_stub", field::entry_stub.address, field::entry_stub.width},
    FixedBytes{"banner", field::banner.address, field::banner.width},
    FixedBytes{"press_key_message", field::press_key_message.address, field::press_key_message.width},
    FixedBytes{"wrong_mode_message", field::wrong_mode_message.address, field::wrong_mode_message.width},
    FixedBytes{"action_table", field::action_table.address, field::action_table.width},
    FixedBytes{"reserved_before_write_prompt", field::reserved_before_write_prompt.address,
               field::reserved_before_write_prompt.width},
    FixedBytes{"write_prompt", field::write_prompt.address, field::write_prompt.width},
    FixedBytes{"file_name_field maximum", field::file_name_field.address, 1},
    FixedBytes{"reserved_before_text_attribute", field::reserved_before_text_attribute.address, 1},
    FixedBytes{"status_line Row=", static_cast<uint16_t>(field::status_line.address + 63), 4},
    FixedBytes{"status_line ,Col=", static_cast<uint16_t>(field::status_line.address + 71), 5},
    FixedBytes{"status_line last byte", static_cast<uint16_t>(field::status_line.address + 79), 1},
    FixedBytes{"reserved_spaces", field::reserved_spaces.address, field::reserved_spaces.width},
    FixedBytes{"key_scan_table", field::key_scan_table.address, field::key_scan_table.width},
    FixedBytes{"reserved_before_title", field::reserved_before_title.address, 1},
    FixedBytes{"line_number_prompt", field::line_number_prompt.address, field::line_number_prompt.width},
    FixedBytes{"line_number_field maximum", field::line_number_field.address, 1},
    FixedBytes{"search_prompt", field::search_prompt.address, field::search_prompt.width},
    FixedBytes{"text_length", field::text_length.address, 2},
    FixedBytes{"line_count", field::line_count.address, 2},
    FixedBytes{"line_table_address", field::line_table_address.address, 2},
    FixedBytes{"reserved_before_tail", field::reserved_before_tail.address, field::reserved_before_tail.width},
    FixedBytes{"exec_parameter_block environment", field::exec_parameter_block.address, 2},
    FixedBytes{"exec_parameter_block tail offset", static_cast<uint16_t>(field::exec_parameter_block.address + 2), 2},
    FixedBytes{"exec_parameter_block first FCB offset", static_cast<uint16_t>(field::exec_parameter_block.address + 6), 2},
    FixedBytes{"exec_parameter_block second FCB offset", static_cast<uint16_t>(field::exec_parameter_block.address + 10), 2},
    FixedBytes{"run_command_code", field::run_command_code.address, field::run_command_code.width},
};
// clang-format on

// The InputFields whose last buffer byte, the terminator, is never written.
inline constexpr std::array<InputFieldAt, 3> input_fields{field::search_pattern, field::line_number_field,
                                                          field::file_name_field};

// The 9 periods auto-scroll can run at, in mask form.
inline bool is_tick_mask(uint16_t mask) {
    for (unsigned p = 1; p <= 256; p *= 2)
        if (mask == static_cast<uint16_t>(0x10000 - p)) return true;
    return false;
}

inline bool is_digits(const DocumentImage& image, uint16_t address, int count) {
    for (int i = 0; i < count; ++i) {
        const uint8_t b = image.byte(static_cast<uint16_t>(address + i));
        if (b < '0' || b > '9') return false;
    }
    return true;
}

// The document as it started; every check compares the running segment with it.
class ViewerChecks {
public:
    explicit ViewerChecks(const DocumentImage& start) : start_(std::make_unique<DocumentImage>(start)) {}

    // Empty when every invariant holds; otherwise the first one broken, in words.
    std::string check(const DocumentImage& now) const {
        if (auto fault = check_fixed(now); !fault.empty()) return fault;
        if (auto fault = check_text(now); !fault.empty()) return fault;
        return check_state(now);
    }

    // A video store at byte `offset` of the buffer fills two bytes, both inside the 4,000.
    static std::string check_video_store(uint32_t offset) {
        if (offset + 2 <= 4000) return {};
        return "video store at byte " + std::to_string(offset) + ", outside the 4,000-byte buffer";
    }

private:
    std::string check_fixed(const DocumentImage& now) const {
        for (const FixedBytes& f : fixed_bytes) {
            for (uint16_t i = 0; i < f.width; ++i) {
                const auto at = static_cast<uint16_t>(f.address + i);
                if (now.byte(at) != start_->byte(at))
                    return std::string(f.name) + " changed at byte " + std::to_string(i) + " (address " + hex(at) + ")";
            }
        }
        for (const InputFieldAt& f : input_fields) {
            const uint16_t terminator = static_cast<uint16_t>(f.buffer() + f.buffer_width - 1);
            if (now.byte(terminator) != 0 && !as_stored(now, terminator, 1))
                return "the terminator of the field at " + hex(f.address) + " is not zero";
        }
        return {};
    }

    // The text and its LineTable are never written.
    std::string check_text(const DocumentImage& now) const {
        const uint32_t end = field::text_address + start_->get(field::text_length) +
                             2u * static_cast<uint16_t>(start_->get(field::line_count));
        for (uint32_t at = field::text_address; at < end && at < DocumentImage::size; ++at) {
            if (now.byte(static_cast<uint16_t>(at)) != start_->byte(static_cast<uint16_t>(at)))
                return "the text or its line table changed at address " + hex(at);
        }
        return {};
    }

    // A stored image may hold any value in any field: a value that no routine may leave there is a
    // fault only when the viewer made it, not when it is still the stored one.
    bool as_stored(const DocumentImage& now, uint16_t address, int count) const {
        for (int i = 0; i < count; ++i) {
            const auto at = static_cast<uint16_t>(address + i);
            if (now.byte(at) != start_->byte(at)) return false;
        }
        return true;
    }
    template <typename T>
    bool as_stored(const DocumentImage& now, Field<T> f) const {
        return now.get(f) == start_->get(f);
    }
    // Only bit 0 of a toggled flag ever changes.
    bool toggled_from_stored(const DocumentImage& now, Field<uint8_t> f) const {
        return now.get(f) <= 1 || ((now.get(f) ^ start_->get(f)) & 0xFE) == 0;
    }

    std::string check_view(const DocumentImage& now) const {
        const int16_t top = now.get(field::top_line);
        const int16_t last_entry = static_cast<int16_t>(std::max<int>(now.get(field::line_count) - 1, 0));
        if ((top < 0 || top > last_entry) && !as_stored(now, field::top_line))  // a refused mode keeps it
            return "top_line " + std::to_string(top) + " outside 0.." + std::to_string(last_entry);
        // Steps of 20 keep a stored negative offset negative; the viewer never makes one of its own.
        if (now.get(field::column_offset) < 0 && start_->get(field::column_offset) >= 0)
            return "column_offset " + std::to_string(now.get(field::column_offset)) + " is negative";
        return {};
    }

    std::string check_requests(const DocumentImage& now) const {
        const uint8_t request = now.get(field::auto_scroll_request);
        if (request != scroll_request::none && request != scroll_request::forward &&
            request != scroll_request::backward && request != scroll_request::to_top &&
            !as_stored(now, field::auto_scroll_request))
            return "auto_scroll_request " + hex(request);
        const uint8_t marker = now.get(field::pending_marker);
        if (marker != 0 && (marker < '0' || marker > '9') && !as_stored(now, field::pending_marker))
            return "pending_marker " + hex(marker);
        return {};
    }

    std::string check_state(const DocumentImage& now) const {
        if (auto fault = check_view(now); !fault.empty()) return fault;
        if (auto fault = check_requests(now); !fault.empty()) return fault;
        if (!toggled_from_stored(now, field::insert_mode)) return "insert_mode " + hex(now.get(field::insert_mode));
        if (!toggled_from_stored(now, field::direct_video)) return "direct_video " + hex(now.get(field::direct_video));
        const uint16_t mask = now.get(field::tick_mask);
        if (mask != start_->get(field::tick_mask) && !is_tick_mask(mask)) return "tick_mask " + hex(mask);
        const uint8_t search_maximum = now.max_length(field::search_pattern);  // the "{" command sets 63
        if (search_maximum != 63 && !as_stored(now, field::search_pattern.address, 1))
            return "search_pattern maximum " + std::to_string(search_maximum);
        if (now.get(field::search_pattern_length) > 62 && !as_stored(now, field::search_pattern_length))
            return "search_pattern_length " + std::to_string(now.get(field::search_pattern_length));
        const auto row_digits = static_cast<uint16_t>(field::status_line.address + 67);
        const auto column_digits = static_cast<uint16_t>(field::status_line.address + 76);
        if ((!is_digits(now, row_digits, 4) && !as_stored(now, row_digits, 4)) ||
            (!is_digits(now, column_digits, 3) && !as_stored(now, column_digits, 3)))
            return "the status bar's Row or Col figures hold a byte that is not a digit";
        return {};
    }

    static std::string hex(uint32_t value) {
        char text[16];
        std::snprintf(text, sizeof text, "%04Xh", static_cast<unsigned>(value));
        return text;
    }

    std::unique_ptr<DocumentImage> start_;
};

}  // namespace selfdoc::invariants
