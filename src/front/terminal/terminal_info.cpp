// The terminal's description from terminfo (libtinfo) and the locale: colours, erasing, character sets, key strings.
#include "front/terminal/terminal_info.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <string_view>

// term.h defines macros with common names (lines, columns, ...): it comes last and stays in this file.
#include <term.h>

namespace selfdoc {
namespace {

// terminfo strings may carry delays ("$<3>") that only tputs understands; the terminal needs none of them.
std::string without_padding(std::string text) {
    for (size_t at = text.find("$<"); at != std::string::npos; at = text.find("$<", at)) {
        const size_t end = text.find('>', at);
        if (end == std::string::npos) break;
        text.erase(at, end + 1 - at);
    }
    return text;
}

std::string capability_text(const char* capability) {
    return without_padding(terminfo_string(capability).value_or(""));
}

const char* environment_text(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The character set a locale name states ("en_US.UTF-8@euro": "UTF-8"), if it states one. "C" and
// "POSIX" are the C library's own ASCII locale, whatever is installed. A path names a locale's files,
// whose name says nothing.
std::optional<std::string_view> stated_codeset(std::string_view name) {
    if (name == "C" || name == "POSIX") return "ANSI_X3.4-1968";
    const size_t dot = name.find('.');
    if (dot == std::string_view::npos || name.find('/') != std::string_view::npos) return std::nullopt;
    const size_t modifier = name.find('@', dot);
    return name.substr(dot + 1, modifier == std::string_view::npos ? std::string_view::npos : modifier - dot - 1);
}

// The character set as the C library sees it for the name that LC_ALL, LC_CTYPE or LANG gives. A name
// that states it decides without loading the locale, whose files would stay mapped for the whole run;
// one that does not (an alias, "en_US") asks the installed locale, and where none is installed, its name.
bool locale_is_utf8() {
    const char* name = environment_text("LC_ALL");
    if (name == nullptr) name = environment_text("LC_CTYPE");
    if (name == nullptr) name = environment_text("LANG");
    if (name == nullptr) return false;
    if (const auto codeset = stated_codeset(name)) return locale_name_is_utf8(std::string(*codeset));
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    const bool installed = std::setlocale(LC_CTYPE, "") != nullptr;
    const std::string codeset = installed ? nl_langinfo(CODESET) : "";
    std::setlocale(LC_CTYPE, saved.c_str());
    return installed ? locale_name_is_utf8(codeset) : locale_name_is_utf8(name);
}

void read_alternate_set(TerminalAbilities& abilities) {
    abilities.acs_pairs = capability_text("acsc");
    abilities.enter_acs = capability_text("smacs");
    abilities.exit_acs = capability_text("rmacs");
    abilities.enable_acs = capability_text("enacs");
}

}  // namespace

bool locale_name_is_utf8(const std::string& name) {
    std::string folded;
    for (const char c : name)
        if (c != '-' && c != '_') folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded.find("utf8") != std::string::npos;
}

TerminalAbilities read_terminal_abilities(int fd) {
    TerminalAbilities abilities;
    abilities.utf8 = locale_is_utf8();
    if (!load_terminfo(fd)) return abilities;
    abilities.described = true;
    abilities.cursor_addressing = terminfo_string("cup").has_value();
    abilities.colours = std::max(terminfo_colours(), 0);
    const bool no_colour = environment_text("NO_COLOR") != nullptr;
    abilities.style = abilities.colours >= 8 && !no_colour ? AttributeStyle::colour : AttributeStyle::monochrome;
    // GNU screen erases in the default colours unless its own "bce" setting is on, whatever TERM says;
    // in one of its windows (STY set) blanks are drawn rather than erased.
    abilities.background_erase = terminfo_background_erase() && environment_text("STY") == nullptr;
    abilities.erase_line = capability_text("el");
    abilities.erase_characters = terminfo_string("ech") == "\x1b[%p1%dX";
    if (const auto next_line = terminfo_string("nel")) abilities.new_line = without_padding(*next_line);
    abilities.cursor_save = capability_text("sc");
    abilities.cursor_restore = capability_text("rc");
    read_alternate_set(abilities);
    return abilities;
}

// Loading again replaces the description loaded before, which would otherwise stay allocated.
bool load_terminfo(int fd) {
    if (cur_term != nullptr) del_curterm(cur_term);
    int status = 0;
    return setupterm(nullptr, fd, &status) == 0 && status == 1;
}

int terminfo_colours() { return cur_term != nullptr ? tigetnum(const_cast<char*>("colors")) : -1; }

bool terminfo_background_erase() { return cur_term != nullptr && tigetflag(const_cast<char*>("bce")) > 0; }

std::optional<std::string> terminfo_string(const char* capability) {
    if (cur_term == nullptr) return std::nullopt;
    const char* value = tigetstr(const_cast<char*>(capability));
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return std::nullopt;
    return std::string(value);
}

}  // namespace selfdoc
