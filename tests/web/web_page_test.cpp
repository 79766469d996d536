// The web page as pack --html writes it: the template's slots, base64, escaping, the title, the command.
#include <gtest/gtest.h>

#include <sys/wait.h>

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

std::span<const uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(Base64, EncodesEveryLengthWithItsPadding) {
    // clang-format off
    const struct {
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

constexpr WebPageParts test_parts{
    "<title><!--selfdoc:title--></title>|<!--selfdoc:style-->|<!--selfdoc:font-->|"
    "<!--selfdoc:image-->|<!--selfdoc:viewer-->|<!--selfdoc:page--><!--selfdoc:unknown-->.",
    "s{}",
    "var end = '</Script>'; // <!--selfdoc:title-->",
    "a </script b <scripted",
    "00ff",
};

TEST(WebPage, FillsEverySlotOnceAndKeepsScriptsInsideTheirElements) {
    const std::string page = web_page(test_parts, bytes_of("MZ!"), "A <b> & c");
    EXPECT_EQ(page, "<title>A &lt;b&gt; &amp; c</title>|s{}|00ff|TVoh|a <\\/script b <scripted|"
                    "var end = '<\\/Script>'; // <!--selfdoc:title-->.");
}

TEST(DocumentTitle, IsTheStoredTitleWithoutItsCentringBlanks) {
    const struct {
        std::string title;
        std::string shown;
    } cases[] = {{"Notes", "Notes"}, {"  Two  words ", "Two  words"}, {"Über ½", "Über ½"}, {"", ""}};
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
    int run(const std::string& args) {
        const std::string command = "cd '" + dir_.string() + "' && '" SELFDOC_BINARY "' " + args + " 2>stderr";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string file(const std::string& name) const { return contents(name); }
    void put(const std::string& name, std::string_view text) { std::ofstream(dir_ / name, std::ios::binary) << text; }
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
    ASSERT_EQ(run("pack notes.exe --html -o again.html"), 0);
    const std::string image = file("notes.exe");
    for (const char* page : {"notes.html", "again.html"}) {
        const std::string html = file(page);
        EXPECT_EQ(embedded_image(html), base64(bytes_of(image))) << page;
        EXPECT_NE(html.find("<title>My &lt;notes&gt;</title>"), std::string::npos) << page;
        EXPECT_EQ(html.find("<!--selfdoc:"), std::string::npos) << page;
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
    EXPECT_EQ(file("stderr").rfind("bad.exe: ", 0), 0u) << file("stderr");
    EXPECT_FALSE(fs::exists(dir_ / "bad.html"));
    EXPECT_EQ(run("pack notes.txt --html --native -o x"), 1);
    EXPECT_NE(file("stderr").find("--html and --native"), std::string::npos);
}

}  // namespace
}  // namespace selfdoc
