// The terminal's abilities under each TERM, locale and NO_COLOR, and what the page sends and shows there.
#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <langinfo.h>
#include <map>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <set>
#include <unistd.h>

#include "front/terminal/terminal_output.h"
#include "support/vterm_screen.h"

namespace selfdoc {
namespace {

// Sets or removes environment variables for the life of the object.
class ScopedEnvironment {
public:
    void set(const char* name, const char* value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TerminalAbilities abilities_under(const char* term, const char* locale, const char* no_colour,
                                  const char* screen_session = nullptr) {
    ScopedEnvironment environment;
    environment.set("STY", screen_session);
    environment.set("TERM", term);
    environment.set("LC_ALL", locale);
    environment.set("LC_CTYPE", nullptr);
    environment.set("LANG", nullptr);
    environment.set("NO_COLOR", no_colour);
    const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const TerminalAbilities abilities = read_terminal_abilities(fd);
    close(fd);
    return abilities;
}

// The SGR parameters that `bytes` sends.
std::set<int> sgr_parameters(const std::string& bytes) {
    std::set<int> found;
    for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
        const size_t end = bytes.find_first_not_of("0123456789;", at + 2);
        if (end == std::string::npos || bytes[end] != 'm') continue;
        for (size_t p = at + 2; p < end;) {
            found.insert(std::atoi(bytes.c_str() + p));
            const size_t next = bytes.find(';', p);
            p = next == std::string::npos || next > end ? end : next + 1;
        }
    }
    return found;
}

// Cells of the page that tell the cases apart: a box corner, a double line, a full block, an accented
// letter and a control glyph, in bright yellow on blue.
constexpr uint8_t sample_bytes[] = {0xDA, 0xCD, 0xDB, 0x82, 0x01};
constexpr uint8_t sample_attribute = 0x1E;

std::array<uint8_t, video_buffer_bytes> sample_page() {
    std::array<uint8_t, video_buffer_bytes> video{};
    for (size_t i = 0; i < video.size(); i += 2) {
        video[i] = ' ';
        video[i + 1] = 0x07;
    }
    for (size_t i = 0; i < std::size(sample_bytes); ++i) {
        video[(80 + i) * 2] = sample_bytes[i];
        video[(80 + i) * 2 + 1] = sample_attribute;
    }
    return video;
}

enum class Colours { sixteen, eight, none };

struct Case {
    const char* term;    // nullptr: unset
    const char* locale;  // LC_ALL
    const char* no_colour;
    bool addressing;  // the terminal can show a page at all
    Colours colours;  // how the bright yellow shows
    bool utf8;
    std::u32string glyphs;  // how the sample cells show
};

const Case cases[] = {
    {"xterm-256color", "C.UTF-8", nullptr, true, Colours::sixteen, true, U"┌═█é☺"},
    {"xterm-256color", "C", nullptr, true, Colours::sixteen, false, U"┌─#eo"},
    {"xterm-256color", "C.UTF-8", "1", true, Colours::none, true, U"┌═█é☺"},
    {"xterm-256color", "C.UTF-8", "", true, Colours::sixteen, true, U"┌═█é☺"},  // NO_COLOR empty: colours
    {"xterm", "C.UTF-8", nullptr, true, Colours::eight, true, U"┌═█é☺"},
    {"xterm", "C", nullptr, true, Colours::eight, false, U"┌─#eo"},
    {"xterm", "C", "yes", true, Colours::none, false, U"┌─#eo"},
    {"vt100", "C.UTF-8", nullptr, true, Colours::none, true, U"┌═█é☺"},
    {"vt100", "C", nullptr, true, Colours::none, false, U"┌─#eo"},
    // The block goes out as the alternate set's '0', which the linux console draws as a block and
    // libvterm, knowing only DEC's line drawing, as the digit.
    {"linux", "C", nullptr, true, Colours::eight, false, U"┌─0eo"},
    {"linux", "C.UTF-8", nullptr, true, Colours::eight, true, U"┌═█é☺"},
    {"dumb", "C.UTF-8", nullptr, false, Colours::none, true, U""},
    {nullptr, "C", nullptr, false, Colours::none, false, U""},
};

std::string name_of(const Case& c) {
    return std::string("TERM=") + (c.term ? c.term : "(unset)") + " LC_ALL=" + c.locale +
           (c.no_colour ? std::string(" NO_COLOR=") + c.no_colour : "");
}

TEST(TerminalAbilities, EachTerminalAndLocaleGetsThePageItCanShow) {
    for (const Case& c : cases) {
        SCOPED_TRACE(name_of(c));
        const TerminalAbilities abilities = abilities_under(c.term, c.locale, c.no_colour);
        EXPECT_EQ(abilities.cursor_addressing, c.addressing);
        EXPECT_EQ(abilities.utf8, c.utf8);
        if (!c.addressing) continue;
        EXPECT_EQ(abilities.style, c.colours == Colours::none ? AttributeStyle::monochrome : AttributeStyle::colour);

        TerminalScreen screen(abilities);
        test::VtermScreen term(25, 80);
        const auto video = sample_page();
        const std::string bytes = screen.frame(video, {24, 79}, {}) + screen.restore(25);
        term.feed(bytes);
        if (!c.utf8) {
            for (size_t i = 0; i < bytes.size(); ++i)
                ASSERT_LT(static_cast<unsigned char>(bytes[i]), 0x80) << "no UTF-8 without a UTF-8 locale, byte " << i;
        }
        const std::set<int> sgr = sgr_parameters(bytes);
        const bool bright_sgr = sgr.lower_bound(90) != sgr.end() && *sgr.lower_bound(90) <= 107;
        const bool colour_sgr = bright_sgr || (sgr.lower_bound(30) != sgr.end() && *sgr.lower_bound(30) <= 49);
        EXPECT_EQ(bright_sgr, c.colours == Colours::sixteen);
        EXPECT_EQ(colour_sgr, c.colours != Colours::none);

        for (size_t i = 0; i < c.glyphs.size(); ++i)
            EXPECT_EQ(term.cell(1, static_cast<int>(i)).glyph, c.glyphs[i]) << i;
        const auto cell = term.cell(1, 0);
        const int foreground[] = {11, 3, -1};
        EXPECT_EQ(cell.foreground, foreground[static_cast<int>(c.colours)]);
        EXPECT_EQ(cell.bold, c.colours != Colours::sixteen) << "bright shows bold without 16 colours";
        EXPECT_EQ(cell.background, c.colours == Colours::none ? -1 : 4);
    }
}

// GNU screen erases in the default colours unless told otherwise, whatever TERM its window claims.
TEST(TerminalAbilities, InAScreenWindowBlanksAreNotErasedInThePensColours) {
    for (const char* term : {"xterm-256color", "linux"}) {
        EXPECT_TRUE(abilities_under(term, "C.UTF-8", nullptr).background_erase) << term;
        EXPECT_FALSE(abilities_under(term, "C.UTF-8", nullptr, "1234.pts-0.host").background_erase) << term;
    }
}

// The decision the C library makes when the locale is loaded: its character set where it is installed,
// else what its name says. The abilities decide names that state their character set without loading.
bool utf8_as_the_library_says(const char* name) {
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    const bool installed = std::setlocale(LC_CTYPE, name) != nullptr;
    const std::string codeset = installed ? nl_langinfo(CODESET) : "";
    std::setlocale(LC_CTYPE, saved.c_str());
    return locale_name_is_utf8(installed ? codeset : name);
}

TEST(TerminalAbilities, LocaleDecidedAsTheLibraryDecides) {
    for (const char* name : {"C", "POSIX", "C.UTF-8", "C.utf8", "C.UTF-8@modifier", "en_US.UTF-8", "de_DE.utf8@euro",
                             "en_US.ISO-8859-1", "en_US", "no_such_locale", "UTF-8", "./C.utf8"})
        EXPECT_EQ(abilities_under("xterm-256color", name, nullptr).utf8, utf8_as_the_library_says(name)) << name;
}

TEST(TerminalAbilities, LocaleNamesThatMeanUtf8) {
    struct Name {
        const char* name;
        bool utf8;
    };
    for (const Name n :
         {Name{"en_US.UTF-8", true}, Name{"de_DE.utf8", true}, Name{"C.UTF-8", true}, Name{"UTF-8", true},
          Name{"C", false}, Name{"POSIX", false}, Name{"en_US.ISO-8859-1", false}, Name{"", false}})
        EXPECT_EQ(locale_name_is_utf8(n.name), n.utf8) << n.name;
}

}  // namespace
}  // namespace selfdoc
