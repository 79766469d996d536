// The PC's constants that both viewers, the front ends and the image builder share: the keys as the BIOS
// gives them, the attributes of the bars and the prompts, and where the 16-bit viewer's stack starts.
// src/dos/layout_equates.cpp prints these tables as NASM equates beside the stored layout.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "layout/document_image.h"

namespace selfdoc {

// A key of a US PC keyboard by the name the key script gives it, with the scan code and the character
// (0: none) that the BIOS keyboard service returns for it.
struct PcKey {
    std::string_view name;
    uint8_t scan;
    uint8_t character;
};

// The keys that go by a name rather than the character they type. The NASM equates are scan_NAME and,
// for a key with a character, char_NAME, the name in lower case with "-" as "_" (scan_shift_f1).
inline constexpr std::array pc_key_table{
    PcKey{"Esc", 0x01, 0x1B},   PcKey{"Bksp", 0x0E, 0x08},  PcKey{"Tab", 0x0F, 0x09},    PcKey{"Enter", 0x1C, 0x0D},
    PcKey{"Space", 0x39, 0x20}, PcKey{"F1", 0x3B, 0},       PcKey{"F2", 0x3C, 0},        PcKey{"F3", 0x3D, 0},
    PcKey{"F4", 0x3E, 0},       PcKey{"F5", 0x3F, 0},       PcKey{"F6", 0x40, 0},        PcKey{"F7", 0x41, 0},
    PcKey{"F8", 0x42, 0},       PcKey{"F9", 0x43, 0},       PcKey{"F10", 0x44, 0},       PcKey{"Home", 0x47, 0},
    PcKey{"Up", 0x48, 0},       PcKey{"PgUp", 0x49, 0},     PcKey{"Left", 0x4B, 0},      PcKey{"Right", 0x4D, 0},
    PcKey{"End", 0x4F, 0},      PcKey{"Down", 0x50, 0},     PcKey{"PgDn", 0x51, 0},      PcKey{"Ins", 0x52, 0},
    PcKey{"Del", 0x53, 0},      PcKey{"Shift-F1", 0x54, 0}, PcKey{"Shift-F2", 0x55, 0},  PcKey{"Shift-F3", 0x56, 0},
    PcKey{"Shift-F4", 0x57, 0}, PcKey{"Shift-F5", 0x58, 0}, PcKey{"Shift-F6", 0x59, 0},  PcKey{"Shift-F7", 0x5A, 0},
    PcKey{"Shift-F8", 0x5B, 0}, PcKey{"Shift-F9", 0x5C, 0}, PcKey{"Shift-F10", 0x5D, 0},
};

// The keys that type characters, row by row of a US keyboard: the characters each key types unshifted
// and shifted, the row's first key having `first_scan` and each next key the next code. Ctrl with a
// letter gives the letter key's code.
struct KeyboardRow {
    uint8_t first_scan;
    std::string_view plain;
    std::string_view shifted;
};

inline constexpr std::array keyboard_rows{
    KeyboardRow{0x02, "1234567890-=", "!@#$%^&*()_+"},
    KeyboardRow{0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    KeyboardRow{0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    KeyboardRow{0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

// A value both viewers draw or start with, by the name the code spells it.
struct NamedConstant {
    std::string_view name;
    uint16_t value;
};

inline constexpr std::array pc_constant_table{
    NamedConstant{"bar_attribute", 0x70},             // every cell of the title and the status bar
    NamedConstant{"field_blank_attribute", 0x71},     // a prompt field's blanks, and characters as typed
    NamedConstant{"field_contents_attribute", 0x70},  // its contents whenever the whole field is drawn
    NamedConstant{"quit_row_attribute", 0x17},        // row 24 as the viewer ends: light grey on blue
    NamedConstant{"command_screen_attribute", 0x1F},  // the screen a command runs on
    // The entry stub's stack pointer, kept again while a command runs: 2 bytes below stack_area's end.
    NamedConstant{"stack_start", static_cast<uint16_t>(field::stack_area.end() - 2)},
};

namespace layout {

// Not constexpr: a lookup that reaches it is no constant, and the constant it initialises does not build.
void missing_pc_constant();

constexpr PcKey key_named(std::string_view name) {
    for (const PcKey& k : pc_key_table)
        if (k.name == name) return k;
    missing_pc_constant();
    return {};
}

// The scan code of the key that types `character`, shifted or not; 0 when no key of the rows types it.
constexpr uint8_t typing_scan(char character) {
    for (const KeyboardRow& row : keyboard_rows)
        for (size_t i = 0; i < row.plain.size(); ++i)
            if (row.plain[i] == character || row.shifted[i] == character)
                return static_cast<uint8_t>(row.first_scan + i);
    return 0;
}

constexpr uint16_t constant_named(std::string_view name) {
    for (const NamedConstant& c : pc_constant_table)
        if (c.name == name) return c.value;
    missing_pc_constant();
    return 0;
}

// No name stands twice in a table, or the first would hide the second from every lookup.
constexpr bool names_unique(const auto& table) {
    for (size_t i = 0; i < table.size(); ++i)
        for (size_t j = i + 1; j < table.size(); ++j)
            if (table[i].name == table[j].name) return false;
    return true;
}
static_assert(names_unique(pc_key_table) && names_unique(pc_constant_table));

}  // namespace layout

// The keys the viewers and the front ends name in their code.
namespace pc_key {
inline constexpr PcKey esc = layout::key_named("Esc");
inline constexpr PcKey bksp = layout::key_named("Bksp");
inline constexpr PcKey tab = layout::key_named("Tab");
inline constexpr PcKey enter = layout::key_named("Enter");
inline constexpr PcKey space = layout::key_named("Space");
inline constexpr PcKey f1 = layout::key_named("F1");
inline constexpr PcKey f10 = layout::key_named("F10");
inline constexpr PcKey home = layout::key_named("Home");
inline constexpr PcKey up = layout::key_named("Up");
inline constexpr PcKey pgup = layout::key_named("PgUp");
inline constexpr PcKey left = layout::key_named("Left");
inline constexpr PcKey right = layout::key_named("Right");
inline constexpr PcKey end = layout::key_named("End");
inline constexpr PcKey down = layout::key_named("Down");
inline constexpr PcKey pgdn = layout::key_named("PgDn");
inline constexpr PcKey ins = layout::key_named("Ins");
inline constexpr PcKey del = layout::key_named("Del");
}  // namespace pc_key

inline constexpr uint8_t bar_attribute = layout::constant_named("bar_attribute");
inline constexpr uint8_t field_blank_attribute = layout::constant_named("field_blank_attribute");
inline constexpr uint8_t field_contents_attribute = layout::constant_named("field_contents_attribute");
inline constexpr uint8_t quit_row_attribute = layout::constant_named("quit_row_attribute");
inline constexpr uint8_t command_screen_attribute = layout::constant_named("command_screen_attribute");
inline constexpr uint16_t stack_start = layout::constant_named("stack_start");

}  // namespace selfdoc
