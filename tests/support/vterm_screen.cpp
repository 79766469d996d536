// A real terminal emulator (libvterm) that tests feed with bytes and read back cell by cell.
#include "vterm_screen.h"

#include "front/terminal/terminal_output.h"
#include "text/cp437.h"

namespace selfdoc::test {
namespace {

// Maps a libvterm colour to the numbers TerminalCell uses: -1 for the default, the palette index,
// or -2.
int colour_number(const VTermColor& colour, bool foreground) {
    // The default is tested first because libvterm marks it with a flag beside the colour's type,
    // so a default colour also passes as indexed or RGB.
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
    return -2;  // a colour given as RGB: never what the front end sends
}

}  // namespace

VtermScreen::VtermScreen(int rows, int columns) : vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = on_property;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    // Without this libvterm refuses the switch to the alternate screen, and on_property never
    // hears of it.
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() { vterm_free(vt_); }

int VtermScreen::on_property(VTermProp property, VTermValue* value, void* user) {
    auto* self = static_cast<VtermScreen*>(user);
    if (property == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean;
    // Latched: leaving the alternate screen does not clear it.
    if (property == VTERM_PROP_ALTSCREEN && value->boolean) self->alternate_screen_seen_ = true;
    return 1;
}

// The parser keeps its state between calls, so an escape sequence may be split across two feeds.
void VtermScreen::feed(std::string_view bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
}

TerminalCell VtermScreen::cell(int row, int column) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &c);
    TerminalCell out;
    // An erased or unwritten cell holds 0 and reads as a blank; combining characters after the
    // first code point are dropped.
    out.glyph = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
    out.foreground = colour_number(c.fg, true);
    out.background = colour_number(c.bg, false);
    out.blink = c.attrs.blink;
    out.bold = c.attrs.bold;
    out.underline = c.attrs.underline != 0;
    out.reverse = c.attrs.reverse;
    return out;
}

CursorPosition VtermScreen::cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {static_cast<uint8_t>(pos.row), static_cast<uint8_t>(pos.col)};
}

TerminalCell expected_colour_cell(uint8_t character, uint8_t attribute) {
    TerminalCell out;
    out.glyph = cp437_glyph(character);
    out.foreground = ansi_colour(attribute & 0x0F);
    // Bit 7 is blink, so the background keeps three bits: 0xCF gives foreground 15, background 4
    // and blink.
    out.background = ansi_colour(attribute >> 4 & 7);
    out.blink = attribute & 0x80;
    return out;
}

}  // namespace selfdoc::test
