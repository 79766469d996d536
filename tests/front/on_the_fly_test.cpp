// Texts viewed on the fly, checked on the player's screen: plain tildes, tabs, stand-ins, native executables.
#include <gtest/gtest.h>

#include <string>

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

// Without --plain the same line acts as markup: what row 1 shows is not the line as written.
TEST(OnTheFly, WithoutPlainTildesAreMarkup) {
    std::string text = "rsync -a ~/Documents /mnt\n";
    for (int k = 0; k < 30; ++k) text += "line " + std::to_string(k) + "\n";
    const LoadedDocument marked = load_document_bytes(bytes_of(text), "T.TXT");
    const LoadedDocument plain = load_document_bytes(bytes_of(text), "T.TXT", {true, 8});
    ASSERT_NE(marked.image, nullptr) << marked.error;
    ASSERT_NE(plain.image, nullptr) << plain.error;
    EXPECT_NE(play(*marked.image, {}).screen[1], play(*plain.image, {}).screen[1]);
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
    EXPECT_EQ(load_document_bytes(program.bytes, "P").error, "P: a program that carries no document");
}

}  // namespace
}  // namespace selfdoc
