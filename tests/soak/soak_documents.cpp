// Builds the soak's documents in memory.
#include "soak_documents.h"

#include <cstdio>

#include "support/document.h"

namespace selfdoc::soak {
namespace {

// Builds four texts with fixed loops and no randomness, so a key seed always replays against the
// same document. Each text is one string with bare \n line ends. soak_documents passes each
// through test::make_document and hands the images to its caller, which owns them.
std::string numbered(int lines, const char* words) {
    std::string text;
    char line[96];
    for (int i = 0; i < lines; ++i) {
        // The buffer holds 95 characters and the terminator, so words longer than 89 would be cut
        // and lose their line end.
        std::snprintf(line, sizeof line, "%04d %s\n", i, words);
        text += line;
    }
    return text;
}

// Colour codes in every form, tildes, markers, braces, control and high bytes, lines past 80 and 1020.
std::string markup_text() {
    std::string text = "~1EA first line with its own colour, ~~ one tilde, ~{ a brace, ~G1 and ~5x\n";
    for (int i = 0; i < 120; ++i) {
        text += "~" + std::string(1, "0123456789abcdefABCDEF"[i % 22]) + std::string(1, "0123456789aF"[i % 12]);
        text += "line " + std::to_string(i) + " ~#" + std::to_string(i % 10) + "marker ~~~~ two ~/a lower ~/~";
        if (i % 7 == 0) text += std::string(90, 'w') + "~4e after eighty ~#9";
        if (i % 11 == 0) text += std::string(1100, 'x') + "~#3 far right";
        if (i % 13 == 0) text += "\x01\x02\x1b[31m\x7f\xb0\xdb\xff tab\there ";
        // Must stay the last addition, so that the tilde stands right before the line end.
        if (i % 17 == 0) text += "ends in a tilde ~";
        text += "\n";
        if (i % 19 == 0) text += "\n\n";
    }
    // The explicit length 19 keeps the NUL; without it the string would stop after "a NUL ".
    text += std::string("a NUL \0 byte inside", 19) + "\n~#~#1 marker behind a tilde pair\n";
    return text;
}

// Each command on a line of its own among plain lines, with markers to jump between them.
std::string command_text() {
    // clang-format off
    const std::string commands[] = {
        "~/S forward", "~/B backward", "~/Z to the top", "~/O hidden from here ~/N shown again",
        "~/O hidden to the end", "~/P keys restricted", "~/R keys free", "~/3 marker three pending",
        "~/W waits for a key", "~/H{A NEW TITLE} after the title", "~/Hno brace title",
        "~/H{" + std::string(120, 'T') + "} long title", "~/H{runs to the line end",
        "~/F{New key help} after", "~/F{" + std::string(90, 'K') + "}", "~/Fx", "~/F{}",
        "~/{line 0150} search", "~/{" + std::string(63, 'p') + "} full pattern", "~/{} empty pattern",
        "~/{NOWHERE IN THE TEXT} no match", "~/D scroll down", "~/U scroll up", "~/T home",
        "~/q lower case", "~/~ tilde", "~/7~/8 two markers"};
    // clang-format on
    std::string text;
    int next = 0;
    for (int i = 0; i < 400; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "line %04d ~#%d", i, i % 10);
        text += number;
        if (i >= 30 && i % 12 == 0) text += " " + commands[next++ % std::size(commands)];
        // 250 is no multiple of 12, so the quit never shares a line with another command.
        if (i == 250) text += " ~/Q quits";
        text += "\n";
    }
    return text;
}

}  // namespace

std::string largest_text() {
    // 960 lines of 58 bytes and CR LF, then one of 2 bytes: L = 57,604 and N = 962, so L + 2N = 59,528.
    std::string text;
    char line[64];
    for (int i = 0; i < 960; ++i) {
        // Padding to 48 keeps the NEEDLE line as long as the others; each line costs 62 bytes, 58
        // of text, 2 of line end and 2 of table.
        std::snprintf(line, sizeof line, "%05d %-48s ~#%d\n", i, i == 955 ? "NEEDLE near the end" : "hay", i % 10);
        text += line;
    }
    // 960 lines take 59,520 bytes; this line takes 6 and the one further table entry 2, which
    // makes 59,528.
    return text + "ab\n";
}

std::vector<SoakDocument> soak_documents() {
    std::vector<SoakDocument> documents;
    documents.push_back({"plain", test::make_document(numbered(300, "plain words on a line of its own"))});
    documents.push_back({"markup", test::make_document(markup_text())});
    documents.push_back({"commands", test::make_document(command_text())});
    // The size test finds this document by the name "largest" and skips the others, so both must
    // change together.
    documents.push_back({"largest", test::make_document(largest_text())});
    return documents;
}

}  // namespace selfdoc::soak
