// The T key: the stored text, byte for byte, to the named file or printer; the page comes back after.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/forwarding_pc.h"
#include "prompts/write_text.h"
#include "support/document.h"
#include "support/scenarios.h"

namespace selfdoc {
namespace {

using test::padded;
using test::row_text;
using test::run_document;
using test::run_document_in;

// Markup, an escaped tilde, a marker and CR LF line ends all go out as stored.
const char* const document_text = "one ~4Etwo~1F\nthree ~~ four ~#1\n\nlast\n";

// Gives each test its own document, built from the same text. The tests run the viewer on it, then
// compare what was written, the listing of the scratch folder and the final screen.
class WriteText : public test::InScratchDirectory {
protected:
    std::unique_ptr<DocumentImage> document_ = test::make_document(document_text);
};

// The document has four lines, so row 5 is blank on the page while the prompt puts its "ENTER:"
// there. A blank row 5 therefore shows that the prompt is gone, and "blocked" that the viewer is
// waiting for a key again.
void expect_page_back(const PlayResult& result) {
    EXPECT_EQ(result.end, "blocked");
    EXPECT_EQ(row_text(result, 1), padded("one two"));
    EXPECT_EQ(row_text(result, 5), padded(""));
}

TEST_F(WriteText, WritesExactlyTheStoredText) {
    const auto result = run_document_in(dir_, *document_, "T out.txt <Enter>");
    const std::string stored = test::stored_text(*document_);
    ASSERT_EQ(stored.size(), document_->get(field::text_length));
    EXPECT_EQ(test::file_contents(dir_ / "out.txt"), stored);
    ASSERT_EQ(result.written.size(), 1u);
    EXPECT_EQ(result.written[0].name, "out.txt");
    EXPECT_EQ(result.written[0].bytes, stored.size());
    ASSERT_FALSE(result.frames.empty());
    // The final screen no longer holds the prompt, so its wording is looked for in a recorded
    // frame.
    EXPECT_EQ(result.frames[1][2], padded("  If you want to write to a file enter the file name."));
    EXPECT_EQ(result.frames[1][5].substr(0, 9), "  ENTER: ");
    expect_page_back(result);
}

TEST_F(WriteText, TheNextWriteOffersTheSameName) {
    const auto result = run_document(*document_, "T out.txt <Enter> T");
    // Nine cells of "  ENTER: " and seven of the name make the 16 compared.
    EXPECT_EQ(row_text(result, 5).substr(0, 16), "  ENTER: out.txt");
    // The second T only opens the prompt, so the count stays at the one write that Enter
    // confirmed.
    EXPECT_EQ(result.written.size(), 1u);
}

TEST_F(WriteText, AnExistingFileIsReplaced) {
    {
        // The old contents are longer than the document's text, so a file that was overwritten but
        // not shortened would still end in z. The inner scope closes the stream, and so flushes
        // it, before the viewer runs.
        std::ofstream old(dir_ / "out.txt", std::ios::binary);
        old << std::string(500, 'z');
    }
    (void)run_document_in(dir_, *document_, "T out.txt <Enter>");
    EXPECT_EQ(test::file_contents(dir_ / "out.txt"), test::stored_text(*document_));
}

struct NothingCase {
    const char* name;
    std::string keys;
};

TEST_F(WriteText, NamesThatWriteNothingBringThePageBack) {
    const NothingCase cases[] = {
        {"Esc at the prompt", "T ab <Esc>"},
        {"the NUL device", "T NUL <Enter>"},
        {"the NUL device in small letters with a colon", "T nul: <Enter>"},
        {"the NUL device with an extension", "T NUL.TXT <Enter>"},
        {"the NUL device with an extension and a colon", "T nul.doc: <Enter>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = run_document_in(dir_, *document_, c.keys);
        // An empty folder also rules out an ordinary file named after the device, such as NUL.TXT.
        EXPECT_TRUE(entries().empty());
        expect_page_back(result);
    }
}

// The first T stores a name, the second is left with Esc, and the third shows what the field then
// offers: seven blanks where out.txt would stand.
TEST_F(WriteText, EscEmptiesTheName) {
    const auto result = run_document(*document_, "T out.txt <Enter> T <Esc> T");
    EXPECT_EQ(result.image->buffer(field::file_name_field)[0], 0);
    EXPECT_EQ(row_text(result, 5).substr(0, 16), "  ENTER:        ");
}

// The printer command gets the text on its standard input, and cat saves it where the test can
// compare it.
TEST_F(WriteText, PrinterNamesReachThePrinterCommand) {
    for (const char* name : {"LPT1", "lpt2:", "PRN", "lpt1.doc", "Prn.txt:"}) {
        SCOPED_TRACE(name);
        const auto result = run_document_in(dir_, *document_, "T " + std::string(name) + " <Enter>", {},
                                            "cat > printed.txt");
        EXPECT_EQ(test::file_contents(dir_ / "printed.txt"), test::stored_text(*document_));
        expect_page_back(result);
        // Removed before the folder is listed, so that only a file named after the device could
        // remain, and so that the next name cannot pass on old output.
        std::filesystem::remove(dir_ / "printed.txt");
        EXPECT_TRUE(entries().empty());  // no file of the device's name
    }
}

const std::string failure_message = "The text could not be written. Press a key.";

struct FailureCase {
    const char* name;
    std::string keys;
    // The command that stands for the printer; "false" reads nothing and exits with a failure
    // status.
    std::string printer;
};

// Every failure shows one message on row 24 until a key, which goes nowhere else (S toggles nothing).
// The full disk is a name in the folder, which the engine's sandbox lets the 16-bit viewer write too.
TEST_F(WriteText, FailuresShowTheMessageUntilAKey) {
    const FailureCase cases[] = {
        {"an empty name", "T <Enter>", "lp"},
        {"a missing directory", "T nodir/x.txt <Enter>", "lp"},
        {"a full disk", "T full <Enter>", "lp"},
        {"a printer that fails", "T LPT1 <Enter>", "false"},
    };
    // Opening /dev/full succeeds and writing to it fails for lack of space, so this case reaches
    // the write, unlike the missing directory.
    std::filesystem::create_symlink("/dev/full", dir_ / "full");
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto waiting = run_document_in(dir_, *document_, c.keys, {}, c.printer);
        EXPECT_EQ(waiting.end, "blocked");
        EXPECT_EQ(row_text(waiting, 24), padded(failure_message));
        EXPECT_EQ(waiting.attribute_at(24, 0), 0x70);
        EXPECT_EQ(waiting.attribute_at(24, 79), 0x70);
        // The cursor rests right behind the message: its 43 characters fill columns 0 to 42, so
        // the column is 43.
        EXPECT_EQ(waiting.cursor, (CursorPosition{24, static_cast<uint8_t>(failure_message.size())}));
        // A failed attempt is recorded too, with its error text.
        ASSERT_EQ(waiting.written.size(), 1u);
        EXPECT_NE(waiting.written[0].error, "");

        const auto after = run_document_in(dir_, *document_, c.keys + " S", {}, c.printer);
        expect_page_back(after);
        EXPECT_EQ(after.image->get(field::direct_video), 0);
        // The key adds one frame, the page drawn again.
        EXPECT_EQ(after.frames.size(), waiting.frames.size() + 1);
    }
}

// The path is what the prompt shows: the contents end at a zero byte, a carriage return or the M-th cell.
struct PathCase {
    const char* name;
    // May hold a zero byte inside, so that case passes its length of 9; built from the bare
    // literal, the string would end after "ab".
    std::string stored;  // the field's buffer as the image holds it
    uint8_t maximum;
    std::string keys;
    std::string path;
};

// With the zero behind "ab", three Rights put c in the fourth cell, and the cell passed over
// becomes a blank: "ab c". With a maximum of 3, "abcdefgh" yields "abc".
TEST_F(WriteText, ThePathIsWhatThePromptShows) {
    const PathCase cases[] = {
        {"a carriage return first", "\rhidden.txt", 64, "T out <Enter>", "out"},
        {"bytes behind the zero", std::string("ab\0zz.txt", 9), 64, "T <Right> <Right> <Right> c <Enter>", "ab c"},
        {"bytes past the maximum", "abcdefgh", 3, "T <Enter>", "abc"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = test::make_document(document_text);
        std::ranges::copy(c.stored, document->buffer(field::file_name_field).begin());
        // The byte at the field's own address is its maximum.
        document->set_byte(field::file_name_field.address, c.maximum);
        const auto result = run_document_in(dir_, *document, c.keys);
        ASSERT_EQ(result.written.size(), 1u);
        EXPECT_EQ(result.written[0].name, c.path);
        EXPECT_EQ(entries(), std::vector<std::string>{c.path});
        std::filesystem::remove(dir_ / c.path);
    }
}

// The PC's file services with a create that fails (so the open fallback runs) or a close that fails.
class DosFaults final : public ForwardingPc {
public:
    DosFaults(Pc& inner, bool refuse_create, bool refuse_close)
        : ForwardingPc(inner), refuse_create_(refuse_create), refuse_close_(refuse_close) {}
    std::vector<uint16_t> write_counts;

    // A refused create never reaches the inner PC, so the existing file keeps its 500 bytes for
    // the open that follows.
    std::optional<uint16_t> create_file(FarPointer path) override {
        return refuse_create_ ? std::nullopt : inner_.create_file(path);
    }
    std::optional<uint16_t> write_file(uint16_t h, FarPointer b, uint16_t n) override {
        write_counts.push_back(n);
        return inner_.write_file(h, b, n);
    }
    // The inner close comes first, so the file is really closed even when failure is reported, and
    // its contents can still be compared.
    bool close_file(uint16_t h) override { return inner_.close_file(h) && !refuse_close_; }

private:
    bool refuse_create_;
    bool refuse_close_;
};

struct FaultCase {
    const char* name;
    bool refuse_create;
    bool refuse_close;
    size_t writes;  // the text, then the cut of an opened file
    bool message;
};

// Opening keeps the old length, unlike creating. DOS cuts a file at the current position on a
// write of zero bytes, hence the second write with a count of 0.
TEST_F(WriteText, AnOpenedFileIsCutBehindTheTextAndAFailedCloseIsReported) {
    const FaultCase cases[] = {
        {"created", false, false, 1, false},
        {"opened after a failed create", true, false, 2, false},
        {"created, the close fails", false, true, 1, true},
        {"opened, the close fails", true, true, 2, true},
    };
    const std::string stored = test::stored_text(*document_);
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(dir_ / "out.txt", std::ios::binary) << std::string(500, 'z');
        std::vector<uint16_t> writes;
        KeyPress next_key;
        PlayOptions options;
        // No T here, since write_text is called directly. The message, if shown, takes k and
        // leaves j; otherwise k is still waiting.
        options.keys = "out.txt <Enter> k j";
        const auto result = play_program(*document_, options, [&](Viewer& v) {
            DosFaults pc(v.pc, c.refuse_create, c.refuse_close);
            Viewer faulty{v.image, pc};
            EXPECT_EQ(write_text(faulty), LoopEntry::redraw);
            // Copied out because pc ends with the lambda.
            writes = pc.write_counts;
            next_key = v.pc.read_key();
        });
        EXPECT_EQ(test::file_contents(dir_ / "out.txt"), stored);
        ASSERT_EQ(writes.size(), c.writes);
        EXPECT_EQ(writes[0], stored.size());
        if (c.writes == 2) {
            EXPECT_EQ(writes[1], 0);
        }
        EXPECT_EQ(next_key.character, c.message ? 'j' : 'k');
        // The message stays on row 24 even after its key, because write_text leaves the redraw to
        // its caller and no main loop runs here.
        EXPECT_EQ(row_text(result, 24) == padded(failure_message), c.message);
    }
}

}  // namespace
}  // namespace selfdoc
