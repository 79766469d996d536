// Texts viewed on the fly, checked on the player's screen: plain tildes, tabs, stand-ins, native executables.
#include <gtest/gtest.h>

#include <string>

#include "cli/sample_document.h"
#include "front/headless/player.h"
#include "host/document_file.h"
#include "host/host_file.h"
#include "host/native_image.h"
#include "image/pack.h"

namespace selfdoc {
namespace {

std::span<const uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(OnTheFly, TextsShowAsWrittenWithTheirStandIns) {
    struct Case {
        const char* what;
        std::string text;
        TextLoading loading;
        std::string row_1;  // the start of screen row 1 after the first page is drawn
        size_t substituted;
    };
    // clang-format off
    const Case cases[] = {
        {"a home folder with --plain", "rsync -a ~/Documents /mnt\nline 2\n", {true, 8}, "rsync -a ~/Documents /mnt ", 0},
        {"a colour code with --plain", "~10 minutes\n", {true, 8}, "~10 minutes ", 0},
        {"a copyright sign", "Copyright \xC2\xA9 2024 A. Person\n", {}, "Copyright (c) 2024 A. Person ", 1},
        {"quotes and dashes", "\xE2\x80\x9CHi\xE2\x80\x9D \xE2\x80\x93 ok\n", {}, "\"Hi\" - ok ", 3},
        {"a tab", "a\tb\n", {}, "a       b ", 0},
        {"tabs of 4", "a\tb\n", {false, 4}, "a   b ", 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LoadedDocument loaded = load_document_bytes(bytes_of(c.text), "T.TXT", c.loading);
        ASSERT_NE(loaded.image, nullptr) << loaded.error;
        EXPECT_EQ(loaded.substituted, c.substituted);
        const PlayResult r = play(*loaded.image, {});
        EXPECT_EQ(r.screen[1].substr(0, c.row_1.size()), c.row_1);
        EXPECT_EQ(r.image->get(field::top_line), 0);
    }
}

// A text is a document unless a tilde shows that the markup would swallow it without meaning to: then
// it is plain, and the first such place is named. --plain and --markup decide it either way.
TEST(OnTheFly, ATextIsPlainWhereItsTildesShowItIsNoDocument) {
    struct Case {
        const char* what;
        std::string text;
        TextLoading loading;
        std::string row_1;  // the start of screen row 1
        std::string slip;   // the place named when the tildes decided it plain
    };
    const TextLoading markup{false, 8, true};
    // clang-format off
    const Case cases[] = {
        {"a home folder", "if [ -f ~/.bash_aliases ]; then\n", {}, "if [ -f ~/.bash_aliases ]; then ", "line 1 \"~/.\""},
        {"a folder in it", "x\nrsync -a ~/Documents /mnt\n", {}, "x ", "line 2 \"~/Do\""},
        {"one hexadecimal digit", "step ~5x\n", {}, "step ~5x ", "line 1 \"~5x\""},
        {"the command prefix ending a line", "ls ~/\n", {}, "ls ~/ ", "line 1 \"~/\""},
        {"a digit command in a word", "cp ~/2nd-draft .\n", {}, "cp ~/2nd-draft . ", "line 1 \"~/2n\""},
        {"a marker jump before a capital", "~/1Menu\n~#1here\n", {}, "here ", ""},
        {"a document", "~1FTitle ~#1here~/R\n~/H{~/.x}ok\n", {}, "Title here ", ""},
        {"shown tildes", "~ ~~ ~G1 ~{\n", {}, "~ ~ ~G1 { ", ""},
        {"--markup", "if [ -f ~/.bash_aliases ]; then\n", markup, "if [ -f bash_aliases ]; then ", ""},
        {"--plain", "~1FTitle\n", {true, 8}, "~1FTitle ", ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LoadedDocument loaded = load_document_bytes(bytes_of(c.text), "T.TXT", c.loading);
        ASSERT_NE(loaded.image, nullptr) << loaded.error;
        EXPECT_EQ(play(*loaded.image, {}).screen[1].substr(0, c.row_1.size()), c.row_1);
        EXPECT_EQ(loaded.slip, c.slip);
        EXPECT_EQ(loaded.plain, !c.slip.empty() || c.loading.plain);
    }
}

// The tour, read from a file as a text, is the document it is: none of its tildes is a slip.
TEST(OnTheFly, TheTourReadsAsADocument) {
    const LoadedDocument tour = load_document_bytes(bytes_of(sample_text()), "tour.txt");
    ASSERT_NE(tour.image, nullptr) << tour.error;
    EXPECT_EQ(tour.slip, "");
    EXPECT_FALSE(tour.plain);
    EXPECT_EQ(play(*tour.image, {}).screen, play(*sample_document().image, {}).screen);
}

// The bytes of a native executable load as the image it carries, the same as the DOS image of the text.
TEST(OnTheFly, ANativeExecutablesBytesGiveTheImageItCarries) {
    const std::string text = "~1EA native document\nits second line\n";
    PackOptions options;
    options.name = "N.TXT";
    const auto packed = pack_document(bytes_of(text), options);
    ASSERT_TRUE(packed.ok());
    const auto program = read_file_bytes(SELFDOC_BINARY);
    ASSERT_TRUE(program.ok());
    std::vector<uint8_t> native = program.bytes;
    native.insert(native.end(), packed.file.begin(), packed.file.end());
    const auto trailer = native_trailer({static_cast<uint32_t>(program.bytes.size()),
                                         static_cast<uint32_t>(packed.file.size())});
    native.insert(native.end(), trailer.begin(), trailer.end());

    const LoadedDocument from_native = load_document_bytes(native, "N");
    const LoadedDocument from_image = load_document_bytes(packed.file, "N.EXE");
    ASSERT_NE(from_native.image, nullptr) << from_native.error;
    ASSERT_NE(from_image.image, nullptr) << from_image.error;
    EXPECT_EQ(play(*from_native.image, {}).screen, play(*from_image.image, {}).screen);

    native.resize(native.size() - 20);
    EXPECT_EQ(load_document_bytes(native, "N").error.substr(0, 3), "N: ");
    EXPECT_EQ(load_document_bytes(program.bytes, "P").error, "P: a binary file, not a text");
}

}  // namespace
}  // namespace selfdoc
