// The web page as pack --html writes it: the template's slots, base64, escaping, the title, the command.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "authoring/web_page.h"
#include "image/image_info.h"
#include "image/image_reader.h"
#include "image/pack.h"
#include "support/scratch_dir.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;

// The span borrows the text's storage, so it must not outlive it: a temporary string works only
// within the full expression that passes it on. Its length comes from the view, so a NUL inside a
// std::string counts as a byte, while a plain literal ends at its first NUL.
std::span<const uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Three bytes make four digits of six bits each; one byte over gives two digits and "==", two give
// three and "=". "f" is 0x66, split as 011001 and 100000, or 25 and 32: "Zg==". The two binary
// cases reach the last digits of the alphabet: FB EF BE is 62 four times, "++++", and FF FE 00
// starts with 63 twice, "//".
TEST(Base64, EncodesEveryLengthWithItsPadding) {
    // clang-format off
    const struct {
        // A std::string rather than a char pointer, so that the case built with length 3 keeps its
        // final NUL.
        std::string bytes;
        std::string encoded;
    } cases[] = {
        {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},           {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {std::string("\xFF\xFE\0", 3), "//4A"},
        {"\xFB\xEF\xBE", "++++"},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(base64(bytes_of(c.bytes)), c.encoded) << c.bytes;
}

// The bars keep neighbouring slots apart in the result. The third part carries a title mark of its
// own, which must come out untouched: text put into a slot is not searched for slots again. An
// unknown slot leaves nothing behind.
constexpr WebPageParts test_parts{
    "<title><!--selfdoc:title--></title>|<!--selfdoc:style-->|<!--selfdoc:font-->|"
    "<!--selfdoc:image-->|<!--selfdoc:viewer-->|<!--selfdoc:page--><!--selfdoc:unknown-->.",
    "s{}",
    "var end = '</Script>'; // <!--selfdoc:title-->",
    "a </script b <scripted",
    "00ff",
};

TEST(WebPage, FillsEverySlotOnceAndKeepsScriptsInsideTheirElements) {
    // The bytes need not be a readable image to be embedded: "MZ!" is simply encoded as "TVoh". An
    // HTML parser ends a script element at "</script" in either case, even inside a string, hence
    // the "<\/", which JavaScript reads as "</" there; "<scripted" closes nothing and stays.
    const std::string page = web_page(test_parts, bytes_of("MZ!"), "A <b> & c");
    EXPECT_EQ(page, "<title>A &lt;b&gt; &amp; c</title>|s{}|00ff|TVoh|a <\\/script b <scripted|"
                    "var end = '<\\/Script>'; // <!--selfdoc:title-->.");
}

// Neighbouring line-drawing characters share one span, which never runs over a line's end: the ║
// that ends a line and the blocks that start the next get a span each. Lines are joined by a
// newline with none after the last, and signs such as ½, ■ and ☺ stay readable.
TEST(ReadableText, HidesTheRunsThatDrawLinesFromScreenReaders) {
    const struct {
        std::vector<std::string> lines;
        std::string html;
    } cases[] = {
        {{}, ""},
        {{"", "a", ""}, "\na\n"},
        {{"a <b> & c"}, "a &lt;b&gt; &amp; c"},
        {{"══ Title ══"}, "<span aria-hidden=\"true\">══</span> Title <span aria-hidden=\"true\">══</span>"},
        {{"║x║", "░▒▓█▀▐"},
         "<span aria-hidden=\"true\">║</span>x<span aria-hidden=\"true\">║</span>\n"
         "<span aria-hidden=\"true\">░▒▓█▀▐</span>"},
        {{"½ ■ ☺ ─"}, "½ ■ ☺ <span aria-hidden=\"true\">─</span>"},
    };
    for (const auto& c : cases) EXPECT_EQ(readable_text_html(c.lines), c.html) << c.html;
}

TEST(WebPage, HoldsTheDocumentsTextWithoutItsMarkup) {
    PackOptions options;
    options.name = "t.txt";
    const auto packed = pack_document(bytes_of("~1F~/H{T}One ~~ <two>\n~4E╔═╗~07 box\n"), options);
    ASSERT_TRUE(packed.ok()) << packed.error;
    const WebPageParts parts{"[<!--selfdoc:text-->]", "", "", "", ""};
    EXPECT_EQ(web_page(parts, packed.file, "t"), "[One ~ &lt;two&gt;\n<span aria-hidden=\"true\">╔═╗</span> box]");
    EXPECT_EQ(web_page(parts, bytes_of("MZ!"), "t"), "[]");  // no image to read: no text
}

TEST(DocumentTitle, IsTheStoredTitleWithoutItsCentringBlanks) {
    const struct {
        std::string title;
        std::string shown;
    } cases[] = {{"Notes", "Notes"}, {"  Two  words ", "Two  words"}, {"Über ½", "Über ½"}, {"", ""}};
    // The title goes through a packed file and back, so this also checks that Ü and ½ survive
    // storage. Only blanks at the ends go; the two inside "Two  words" stay.
    for (const auto& c : cases) {
        PackOptions options;
        options.name = "t.txt";
        options.title = c.title;
        const auto packed = pack_document(bytes_of("text\n"), options);
        const auto loaded = read_image_file(packed.file, "t.txt");
        ASSERT_TRUE(loaded.image) << loaded.error;
        EXPECT_EQ(document_title(*loaded.image), c.shown);
    }
}

// pack --html through the selfdoc binary, in a scratch folder.
class PackHtml : public test::ScratchDir {
protected:
    // The shell takes the arguments as they stand, so callers quote what it would interpret, such
    // as the title's angle brackets. Each run overwrites the file stderr, so read it before the
    // next one. The result is -1 if the command did not exit normally.
    int run(const std::string& args) {
        const std::string command = "cd '" + dir_.string() + "' && '" SELFDOC_BINARY "' " + args + " 2>stderr";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string file(const std::string& name) const { return contents(name); }
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the next run reads it.
    void put(const std::string& name, std::string_view text) { std::ofstream(dir_ / name, std::ios::binary) << text; }
    // Base64 has no '<', so the next one after the opening tag starts the closing tag. A page
    // without the element gives an empty string.
    std::string embedded_image(const std::string& page) {
        const std::string open = "<script id=\"selfdoc-image\" type=\"application/octet-stream\">";
        const size_t at = page.find(open);
        if (at == std::string::npos) return {};
        return page.substr(at + open.size(), page.find('<', at + open.size()) - at - open.size());
    }
};

TEST_F(PackHtml, EmbedsThePackedImageOrTheImageGivenAndTitlesThePage) {
    if (!web_page_parts()) GTEST_SKIP() << "built without the web viewer";
    put("notes.txt", "Hello\n~0Bthere\n");
    ASSERT_EQ(run("pack notes.txt --title 'My <notes>' -o notes.exe"), 0);
    ASSERT_EQ(run("pack notes.txt --title 'My <notes>' --html -o notes.html"), 0);
    // No title is given here: the page must take it from the image, which it embeds byte for byte.
    ASSERT_EQ(run("pack notes.exe --html -o again.html"), 0);
    const std::string image = file("notes.exe");
    for (const char* page : {"notes.html", "again.html"}) {
        const std::string html = file(page);
        EXPECT_EQ(embedded_image(html), base64(bytes_of(image))) << page;
        EXPECT_NE(html.find("<title>My &lt;notes&gt;</title>"), std::string::npos) << page;
        EXPECT_EQ(html.find("<!--selfdoc:"), std::string::npos) << page;
        // HTML drops a newline directly after the pre tag, so this one does not show and a first
        // empty line of a text would not be lost.
        EXPECT_NE(html.find("<pre id=\"selfdoc-lines\">\nHello\nthere</pre>"), std::string::npos) << page;
    }
}

TEST_F(PackHtml, RefusesABadImageAndTheNativeForm) {
    if (!web_page_parts()) GTEST_SKIP() << "built without the web viewer";
    put("notes.txt", "Hello\n");
    ASSERT_EQ(run("pack notes.txt -o notes.exe"), 0);
    std::string image = file("notes.exe");
    image.back() ^= 0x40;  // the last line table entry no longer points at the end of the text
    put("bad.exe", image);
    EXPECT_EQ(run("pack bad.exe --html -o bad.html"), 2);
    // Searching backwards from position 0 can match only there, so this asks whether the message
    // starts with the file's name.
    EXPECT_EQ(file("stderr").rfind("bad.exe: ", 0), 0u) << file("stderr");
    EXPECT_FALSE(fs::exists(dir_ / "bad.html"));
    EXPECT_EQ(run("pack notes.txt --html --native -o x"), 1);
    EXPECT_NE(file("stderr").find("--html and --native"), std::string::npos);
}

// The tour as the page benchmark (bench/web_page_bench.mjs) packs it: the text of the tour's source.
std::string tour_source_text() {
    // Cuts out what lies between the raw string's delimiters. If the opening one is missing the
    // result is empty, which the caller's size check reports.
    const std::string source = test::file_contents(SELFDOC_SOURCE_DIR "/src/cli/sample_document.cpp");
    const std::string open = "R\"tour(";
    const size_t first = source.find(open);
    if (first == std::string::npos) return {};
    const size_t start = first + open.size();
    return source.substr(start, source.find(")tour\"", start) - start);
}

size_t deflated_size(const std::string& bytes) {
    // Holds the buffer's capacity going in and the compressed length coming out. A failure returns
    // 0, which leaves the caller no tolerance, so any stated size above 0 fails.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<Bytef> out(size);
    const int status = compress2(out.data(), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                                 static_cast<uLong>(bytes.size()), 9);
    return status == Z_OK ? size : 0;
}

// The README states the tour page's size where `make bench-web` writes it, between
// <!--tour-page-size--> and <!--/tour-page-size-->, as "N KB (M KB gzipped)"; it stays within 3% of
// the page this build makes (gzip's frame differs from zlib's by a few bytes).
TEST(TourPage, TheReadmeStatesItsSize) {
    const auto parts = web_page_parts();
    if (!parts) GTEST_SKIP() << "built without the web viewer";
    const std::string readme = test::file_contents(SELFDOC_SOURCE_DIR "/README.md");
    const std::string mark = "<!--tour-page-size-->";
    const size_t at = readme.find(mark);
    ASSERT_NE(at, std::string::npos) << "README.md: " << mark;
    unsigned stated = 0, stated_gzipped = 0;
    ASSERT_EQ(std::sscanf(readme.c_str() + at + mark.size(), "%u KB (%u KB gzipped)", &stated, &stated_gzipped), 2)
        << readme.substr(at, 80);
    const std::string text = tour_source_text();
    ASSERT_GT(text.size(), 10000u) << "the tour's text in src/cli/sample_document.cpp";
    PackOptions options;
    options.name = "tour.txt";
    options.title = "selfdoc: a guided tour";
    const PackResult packed = pack_document(bytes_of(text), options);
    ASSERT_TRUE(packed.ok()) << packed.error;
    const std::string page = web_page(*parts, packed.file, *options.title);
    const double size = static_cast<double>(page.size()), gzipped = static_cast<double>(deflated_size(page));
    const char* const remedy = "run make bench-web, which restates it";
    // The tolerance is 3% of the real size, not of the stated one: 100 KB stated is 102400 bytes,
    // which passes for a page of 105000, as the gap of 2600 is below 3150.
    EXPECT_NEAR(stated * 1024.0, size, 0.03 * size) << page.size() << " bytes; " << remedy;
    EXPECT_NEAR(stated_gzipped * 1024.0, gzipped, 0.03 * gzipped) << gzipped << " bytes gzipped; " << remedy;
}

}  // namespace
}  // namespace selfdoc
