// A real terminal emulator (libvterm) that tests feed with bytes and read back cell by cell.
#pragma once

#include <cstdint>
#include <string_view>

#include <vterm.h>

#include "platform/pc.h"

namespace selfdoc::test {

// One cell as the terminal shows it: the glyph and the ANSI colour numbers (-1 for the default colour).
struct TerminalCell {
    char32_t glyph = U' ';
    int foreground = -1;
    int background = -1;
    bool blink = false, bold = false, underline = false, reverse = false;
};

class VtermScreen {
public:
    VtermScreen(int rows, int columns);
    ~VtermScreen();
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    void feed(std::string_view bytes);
    void resize(int rows, int columns) { vterm_set_size(vt_, rows, columns); }
    TerminalCell cell(int row, int column) const;
    CursorPosition cursor() const;
    bool cursor_visible() const { return cursor_visible_; }
    bool alternate_screen_seen() const { return alternate_screen_seen_; }

private:
    static int on_property(VTermProp property, VTermValue* value, void* user);

    VTerm* vt_;
    VTermScreen* screen_;
    VTermScreenCallbacks callbacks_{};
    bool cursor_visible_ = true;
    bool alternate_screen_seen_ = false;
};

// What a PC cell of `attribute` should look like on a colour terminal: its ANSI foreground and background.
TerminalCell expected_colour_cell(uint8_t character, uint8_t attribute);

}  // namespace selfdoc::test
