// Both viewers over the player's scenarios, subsystem by subsystem, and the random-key soak: every frame, cell, state field and file alike.
#include <gtest/gtest.h>

#include <map>

#include "both_viewers.h"
#include "image/dos_viewer.h"
#include "soak/random_keys.h"
#include "soak/soak_documents.h"
#include "support/document.h"

namespace selfdoc::compare {
namespace {

// Plays scripted and random keys through the C++ viewer and the 16-bit one and fails where their
// runs differ. The fixed scenarios go through expect_agreement, which reports a difference with
// the scenario's name and keys; the random runs take ready images and call the two viewers
// directly. Both ways rest on first_difference, so that function has a test of its own on two C++
// runs. That one is a plain TEST and needs no 16-bit viewer, while the fixture-based tests are
// skipped without it.
std::string numbered(int lines) { return test::numbered_text(lines); }

// `lines` numbered lines with `extra` put at line `at`.
std::string numbered_with(int lines, int at, const std::string& extra) {
    // Text that a scenario appends with + instead of passing it as extra comes after the last
    // numbered line.
    return test::numbered_text(lines, {{at, extra}});
}

// The comparison itself, on two runs of the C++ viewer: alike when the scripts are, else the first
// difference named where it is.
TEST(FirstDifference, NamesTheFirstFrameOrStateWhereRunsDiffer) {
    // Frames count from 0, and frame 0 is the page before any key is read, so PgDn against End
    // first differs in frame 1. PgDn alone gives two frames, one before the key and one after it.
    struct Case {
        const char* first;
        const char* second;
        const char* difference;  // the start of what first_difference says; empty: no difference
    } cases[] = {
        {"<PgDn> <Esc>", "<PgDn> <Esc>", ""},
        {"<PgDn> <Esc>", "<End> <Esc>", "frame 1, row 1:"},
        {"<PgDn>", "<PgDn> <Down>", "frames: C++ 2, 16-bit 3"},
        {"<wait 5> <Esc>", "<Esc>", "JSON at byte"},  // the same screens; the ticks differ
    };
    // With 23 lines to a page, 80 lines leave plenty below the page that PgDn shows, so End stops
    // further down and the two scripts really end on different pages.
    const auto document = packed_document(numbered(80));
    ASSERT_NE(document, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        PlayOptions first, second;
        first.keys = c.first;
        second.keys = c.second;
        const std::string difference = first_difference(run_cpp_viewer(*document, first),
                                                        run_cpp_viewer(*document, second));
        EXPECT_EQ(difference.substr(0, std::string(c.difference).size()), c.difference) << difference;
        // An empty expected prefix fits whatever was reported, so the check above cannot fail for
        // scripts that should agree; this one does.
        EXPECT_EQ(difference.empty(), std::string(c.difference).empty()) << difference;
    }
}

// Adds nothing to AgreementTest: the fixture's name becomes the suite's name, and the skip in
// SetUp is inherited.
class BothViewers : public AgreementTest {};

TEST_F(BothViewers, StartUpInEveryModeAndWithStoredFlags) {
    const std::string text = numbered(60);
    // Scenario is filled by position, so a case with stored settings has to write out mode 3 and
    // an empty environment ahead of them.
    expect_agreement({
        {"mode 3", text, "", 3},
        {"mode 2", text, "<PgDn>", 2},
        {"mode 7", text, "<PgDn> <Esc>", 7},
        {"mode 1 refused", text, "", 1},
        {"mode 19 refused", text, "", 0x13},
        {"stored direct video", text, "<PgDn> <Down>", 3, {}, {{field::direct_video, 1}}},
        {"stored restricted keys", text, "<PgDn> T <F1> <Esc>", 3, {}, {{field::restricted_keys, 1}}},
        {"stored hide text", text, "<Up> <Down>", 3, {}, {{field::hide_text, 0xFF}}},
        {"stored attribute", text, "<PgDn>", 3, {}, {{field::text_attribute, 0x4E}}},
        {"stored auto-scroll", text, "<wait 200> <Esc>", 3, {}, {{field::auto_scroll_request, 1}}},
        {"leading colour code", "~2Fcoloured start\n" + text, "<PgDn> <Home>"},
    });
}

// In the scan code case, <key 51 00> is PgDn without a character and <key 50 32> is Down carrying
// the character 2, so a viewer that went by the character would part from the other.
TEST_F(BothViewers, KeysOfTheMainLoopAndViewMovement) {
    const std::string text = numbered(100);
    // clang-format off
    expect_agreement({
        {"pages", text, "<PgDn> <PgDn> <PgUp> <End> <PgDn> <Home> <PgUp> <Esc>"},
        {"lines", text, "<Down> <Down> <Up> <Up> <Up> <End> <Down> <Up>"},
        {"columns", numbered_with(30, 2, std::string(1100, 'w') + "end"), "<Right> <Right> <Left> " + std::string(60, ' ') + "<End> <Left>"},
        {"output toggled", text, "S <PgDn> s <Down> <Up> S <Right> <Esc>"},
        {"slots by scan code", text, "<Alt-T> <Esc> <Ctrl-N> <Esc> <key 51 00> <key 50 32> <Shift-F1>"},
        {"short documents", "one\ntwo\n", "<PgDn> <End> <Down> <Up> <PgUp>"},
        {"empty document", "", "<PgDn> <End> <Down> F x <Enter> <Esc>"},
    });
    // clang-format on
}

// In the markers case the added text holds markers 5 and 7 only; F10 and F1 ask for markers it
// lacks.
TEST_F(BothViewers, MarkupOfTheRenderer) {
    // clang-format off
    expect_agreement({
        {"colour codes", "~1Eyellow ~4Fwhite on red ~G1 not a code ~5x\n~~ one tilde ~ ~\nplain\n", "<Right> <Left>"},
        {"markers", numbered_with(80, 50, "here ~#5 is marker five") + "~#7 seven\n", "<F5> <F7> <F10> <F1> <Home>"},
        {"long lines", numbered_with(10, 3, std::string(79, 'a') + "~1Fbcdefg" + std::string(200, 'h')), "<Right> <Right> <Right> <Right>"},
        {"control and high bytes", "\x01\x02\x1b[31m\x7f\xb0\xdb\xff\ttab\nend\n", ""},
    });
    // clang-format on
}

TEST_F(BothViewers, EmbeddedCommands) {
    // clang-format off
    expect_agreement({
        {"title and key help", numbered_with(40, 3, "~/H{NEW TITLE}~/F{New key help}"), "<PgDn> <Home>"},
        {"unbraced and long texts", numbered_with(40, 2, "~/Hx ~/F{" + std::string(90, 'K') + "} ~/H{" + std::string(100, 'T') + "}"), ""},
        {"hide and show", numbered_with(40, 4, "before ~/O hidden ~/N shown"), "<Up> <Down> <Up>"},
        {"restrict and release", numbered_with(60, 30, "~/P restricted") + "~/R\n", "<PgDn> <PgDn> <F1> <End> <Esc>"},
        {"wait for a key", numbered_with(40, 5, "wait ~/W here"), "<Down> x <Esc>"},
        {"quit", numbered_with(40, 30, "~/Q quits"), "<PgDn> <Down>"},
        {"scroll down and up", numbered_with(80, 10, "~/D down") + numbered_with(60, 40, "~/U up"), "<PgDn> <PgDn> <PgUp>"},
        {"to the top", numbered_with(80, 40, "~/T home"), "<PgDn> <PgDn>"},
        {"auto-scroll requests", numbered_with(200, 30, "~/S forward") + "~/B back\n~/Z top\n", "<PgDn> <wait 100> x <End> <wait 50> <Esc>"},
        {"marker request", numbered_with(80, 2, "~/3 jump") + numbered_with(20, 15, "~#3 three"), "<Down>"},
        {"search command", numbered_with(90, 5, "~/{LINE 70} find") + "~/{} empty\n", "<Down> <PgDn>"},
        {"run a command", numbered_with(40, 3, "~/X{echo ran}"), "<Down> <Esc>", 3, {"COMSPEC=/bin/sh"}},
        {"no COMSPEC", numbered_with(40, 3, "~/X{echo ran}"), "<Down> <Esc>"},
    });
    // clang-format on
}

// Some inputs are sized against the fields: the search pattern holds 63 characters, so 70 q's run
// 7 past its end, while 9999 just fills the 4-character line number and lies far beyond the text.
TEST_F(BothViewers, PromptsSearchGoToLineWriteAndAutoScroll) {
    const std::string text = numbered(120) + "needle at the end\n";
    expect_agreement({
        {"find and continue", text, "F line 1 <Enter> C C C <Esc>"},
        {"find nothing", text, "F nowhere <Enter> C"},
        {"find in upper case", text, "f NeEdLe <Enter>"},
        {"editor keys", text, "F abc <Left> <Left> <Ins> X <Del> <Home> <End> <Bksp> <Bksp> <Enter>"},
        {"editor escape", text, "F abc <Esc> <Down>"},
        {"long pattern", text, "F " + std::string(70, 'q') + " <Enter>"},
        {"go to line", text, "N 50 <Enter> N 9999 <Enter> N 0 <Enter> N <Enter> n 12 <Esc>"},
        {"write a file", text, "T out.txt <Enter> <Down>"},
        {"write to NUL and the printer", text, "T NUL <Enter> T LPT1 <Enter>"},
        {"write refused", text, "T no/such/dir/x <Enter> x <Down>"},
        {"auto-scroll forward", text, "<Ctrl-S> <wait 80> <Down> <wait 40> <Esc>"},
        {"auto-scroll back and speeds", text, "<End> U <wait 30> + <wait 30> - <wait 30> <Esc>"},
        {"auto-scroll keys: Ins, Del, a pause that goes on, a pause that ends", text,
         "<Ctrl-S> <wait 30> <Ins> <wait 30> <Del> <Del> <wait 30> <Space> <wait 40> <Space> <wait 30> <Space> x <Esc>"},
    });
}

// The soak's documents with the 16-bit viewer laid in, under random keys: most over the markup-heavy
// ones. The runs follow each other by seed until a document has had its keys, every other one on the
// monochrome adapter; the 16-bit viewer meets the kind BIOS and the strict one.
class RandomKeys : public AgreementTest, public ::testing::WithParamInterface<BiosRegisters> {};

// The BIOS parameter reaches only the 16-bit viewer. Seeds and modes follow the same rule for both
// values, so a failure under just one of them points at register use around BIOS calls.
TEST_P(RandomKeys, OverTheSoakDocuments) {
    // Looked up with at(), which throws for a name that is not here: a document added to the soak
    // needs an entry too.
    const std::map<std::string, uint32_t> keys_per_document = {
        {"markup", 5000}, {"commands", 5000}, {"plain", 1000}, {"largest", 1000}};
    constexpr int keys_per_script = 500;
    for (const auto& document : soak::soak_documents()) {
        // The viewer is laid into a copy, which leaves the soak's own document as it was.
        DocumentImage image = *document.image;
        lay_dos_viewer(image);
        uint32_t keys_read = 0;
        // Frames are counted as keys read, so a script that ends early adds only what it reached
        // and further seeds make up the rest. At 500 frames a run, 5000 takes ten seeds.
        for (uint32_t seed = 1; keys_read < keys_per_document.at(document.name); ++seed) {
            PlayOptions options;
            options.keys = soak::RandomKeys(seed).script(keys_per_script);
            // Seed 1 plays in mode 3 and seed 2 in mode 7; a document satisfied by its first seed
            // would never meet mode 7.
            options.video_mode = seed % 2 == 0 ? 7 : 3;
            const ViewerRun cpp = run_cpp_viewer(image, options);
            const ViewerRun dos = run_dos_viewer(image, options, GetParam());
            // Stops the whole test at the first difference; document, seed and mode are enough to
            // play that run again.
            ASSERT_EQ(first_difference(cpp, dos), "")
                << document.name << ", seed " << seed << ", mode " << int{options.video_mode};
            // A run without frames would add nothing to keys_read, and the loop might never end.
            ASSERT_FALSE(cpp.result.frames.empty());
            keys_read += static_cast<uint32_t>(cpp.result.frames.size());
        }
    }
}

// GoogleTest wants parameter names that are unique and made of letters, digits and underscores.
// Any value other than kept gets the second name, so a third BIOS kind would need its own.
INSTANTIATE_TEST_SUITE_P(Bios, RandomKeys, ::testing::ValuesIn(test::both_bioses), [](const auto& info) {
    return std::string(info.param == BiosRegisters::kept ? "KeepingEveryRegister" : "KeepingOnlyWhatItPromises");
});

}  // namespace
}  // namespace selfdoc::compare
