// The T key: the stored text, byte for byte, to the named file or printer; the page comes back after.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "command_scenarios.h"
#include "support/document.h"

namespace selfdoc {
namespace {

using test::padded;
using test::row_text;
using test::run_document;

// Markup, an escaped tilde, a marker and CR LF line ends all go out as stored.
const char* const document_text = "one ~4Etwo~1F\nthree ~~ four ~#1\n\nlast\n";

// The scratch directory is the current one during each test, so a plain name such as out.txt in a
// key script ends up in dir_.
class WriteText : public test::InScratchDirectory {
protected:
    std::unique_ptr<DocumentImage> document_ = test::make_document(document_text);
};

// The document has four lines, on rows 1 to 4. Row 5 is blank on its page but holds the "ENTER:"
// line of the prompt, so a blank row 5 shows that the prompt is gone.
void expect_page_back(const PlayResult& result) {
    EXPECT_EQ(result.end, "blocked");
    EXPECT_EQ(row_text(result, 1), padded("one two"));
    EXPECT_EQ(row_text(result, 5), padded(""));
}

TEST_F(WriteText, WritesExactlyTheStoredText) {
    const auto result = run_document(*document_, "T out.txt <Enter>");
    const std::string stored = test::stored_text(*document_);
    ASSERT_EQ(stored.size(), document_->get(field::text_length));
    EXPECT_EQ(test::file_contents(dir_ / "out.txt"), stored);
    ASSERT_EQ(result.written.size(), 1u);
    EXPECT_EQ(result.written[0].name, "out.txt");
    EXPECT_EQ(result.written[0].bytes, stored.size());
    ASSERT_FALSE(result.frames.empty());
    // Frame 0 is the page before T is read, and frame 1 is the prompt that T brings up, before the
    // first letter of the name.
    EXPECT_EQ(result.frames[1][2], padded("  If you want to write to a file enter the file name."));
    EXPECT_EQ(result.frames[1][5].substr(0, 9), "  ENTER: ");
    expect_page_back(result);
}

TEST_F(WriteText, TheNextWriteOffersTheSameName) {
    // The second T is left unanswered, so the run ends at the prompt with the name still in it and
    // just one write recorded.
    const auto result = run_document(*document_, "T out.txt <Enter> T");
    EXPECT_EQ(row_text(result, 5).substr(0, 16), "  ENTER: out.txt");
    EXPECT_EQ(result.written.size(), 1u);
}

TEST_F(WriteText, AnExistingFileIsReplaced) {
    {
        // The old file is longer than the stored text, so a write that did not cut it off would
        // leave z bytes at the end. The inner block closes the stream, and so puts the bytes on
        // disk, before the viewer runs.
        std::ofstream old(dir_ / "out.txt", std::ios::binary);
        old << std::string(500, 'z');
    }
    (void)run_document(*document_, "T out.txt <Enter>");
    EXPECT_EQ(test::file_contents(dir_ / "out.txt"), test::stored_text(*document_));
}

struct NothingCase {
    const char* name;
    std::string keys;
};

TEST_F(WriteText, NamesThatWriteNothingBringThePageBack) {
    const NothingCase cases[] = {
        {"Esc at the prompt", "T ab <Esc>"},
        {"an empty name", "T <Enter>"},
        {"a missing directory", "T nodir/x.txt <Enter>"},
        {"the NUL device", "T NUL <Enter>"},
        {"the NUL device in small letters with a colon", "T nul: <Enter>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = run_document(*document_, c.keys);
        // No file may be left behind, not even one called NUL: on the host that is an ordinary
        // file name, so the viewer has to know the device by itself.
        EXPECT_TRUE(entries().empty());
        expect_page_back(result);
    }
}

TEST_F(WriteText, EscEmptiesTheName) {
    const auto result = run_document(*document_, "T out.txt <Enter> T <Esc> T");
    EXPECT_EQ(result.image->buffer(field::file_name_field)[0], 0);
    // The 7 columns behind the 9 of "  ENTER: " are those where out.txt stood, so they must be
    // blank again.
    EXPECT_EQ(row_text(result, 5).substr(0, 16), "  ENTER:        ");
}

// The printer command is a shell line that copies its input to a file, which makes the printed
// bytes readable. The file is removed after each name, so no round can pass on the output of the
// one before.
TEST_F(WriteText, PrinterNamesReachThePrinterCommand) {
    for (const char* name : {"LPT1", "lpt2:", "PRN"}) {
        SCOPED_TRACE(name);
        const auto result =
            run_document(*document_, "T " + std::string(name) + " <Enter>", {}, "cat > printed.txt");
        EXPECT_EQ(test::file_contents(dir_ / "printed.txt"), test::stored_text(*document_));
        expect_page_back(result);
        std::filesystem::remove(dir_ / "printed.txt");
        EXPECT_TRUE(entries().empty());  // no file of the device's name
    }
}

}  // namespace
}  // namespace selfdoc
