// The terminal's description from terminfo (libtinfo) and the locale: colours, erasing, character sets, key strings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace selfdoc {

// How attributes show: the colour adapter's 16 colours with blink, or the monochrome adapter's looks.
enum class AttributeStyle : uint8_t { colour, monochrome };

// What the terminal can do, as terminfo, the locale and NO_COLOR say. Strings are terminfo's, without
// padding; an empty string means the terminal lacks that ability.
struct TerminalAbilities {
    bool described = false;                             // terminfo has an entry for $TERM
    bool cursor_addressing = false;                     // "cup": without it no page can be drawn
    int colours = 0;                                    // "colors": 0 for none; 8 draws bright foregrounds bold
    AttributeStyle style = AttributeStyle::monochrome;  // monochrome without colours, or when NO_COLOR asks
    bool background_erase = false;                      // "bce": erasing fills with the pen's background
    std::string erase_line;                             // "el": erase to the end of the line
    bool erase_characters = false;                      // "ech": erase a number of cells from the cursor on (ANSI ECH)
    std::string new_line = "\r\n";                      // "nel": to the next row's first column
    std::string cursor_save;                            // "sc": saves the cursor and the pen
    std::string cursor_restore;                         // "rc"
    bool utf8 = false;                                  // the locale's character set is UTF-8
    std::string acs_pairs;                              // "acsc": pairs of line-drawing name and the byte that draws it
    std::string enter_acs;                              // "smacs"
    std::string exit_acs;                               // "rmacs"
    std::string enable_acs;                             // "enacs": sent once before the alternate set is used
};

// The abilities of the terminal on `fd` under $TERM, the locale (LC_ALL, LC_CTYPE, LANG) and NO_COLOR.
// Loads terminfo as load_terminfo does, so the key strings can be read afterwards.
TerminalAbilities read_terminal_abilities(int fd);

// Whether a locale of this name (as LC_ALL, LC_CTYPE or LANG holds it) uses UTF-8.
bool locale_name_is_utf8(const std::string& name);

// Loads the description of $TERM for the terminal on `fd`; false when there is none.
bool load_terminfo(int fd);
int terminfo_colours();            // "colors"; -1 when not given
bool terminfo_background_erase();  // "bce"
std::optional<std::string> terminfo_string(const char* capability);

}  // namespace selfdoc
