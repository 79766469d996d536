// selfdoc lint: the findings of the source, the markup and the repeat probe, and their two outputs.
#include "authoring/lint.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>

#include "authoring/lint_markup.h"
#include "authoring/repeat_probe.h"
#include "image/pack.h"
#include "text/json_text.h"

namespace selfdoc {
namespace {

// The lines a page shows from its top line: top 10 covers line indexes 10 to 32.
constexpr size_t page_lines = 23;
// The command letters the repeat check cares about: it starts its probe near them and looks for
// them on the pages that recur.
constexpr std::string_view view_moving_letters = "UDTXZ{0123456789";
// A subset of the letters above. Once one of these has acted, the commands after it on the page
// are not reached in that drawing; after Z or a digit the reading goes on.
constexpr std::string_view abandoning_letters = "UDTX{";

bool is_digit(uint8_t b) { return b >= '0' && b <= '9'; }

// The command's line is an index into the source's lines, while a finding carries the number
// stored with that line, so the two must not be mixed up.
LintFinding at_command(const LintSource& source, const CommandPlace& c, std::string kind, std::string message) {
    return {source.lines[c.line].number, c.column, Severity::warning, std::move(kind), std::move(message)};
}

bool has_marker(const Markup& markup, uint8_t name) {
    return std::ranges::any_of(markup.markers, [name](const MarkerPlace& m) { return m.name == name; });
}

// Digit commands whose marker the document never sets.
void check_marker_requests(const LintSource& source, const Markup& markup, std::vector<LintFinding>& out) {
    // The markup of the whole document is read before this runs, so a marker set further down than
    // the jump counts as well.
    for (const CommandPlace& c : markup.commands)
        if (is_digit(c.letter) && !has_marker(markup, c.letter))
            out.push_back(at_command(source, c, "no-marker",
                                     std::string("no marker ~#") + static_cast<char>(c.letter) + " for this jump"));
}

// F1 to F10 named in a key-help text, with no marker for the key to jump to.
void check_function_keys(const LintSource& source, const Markup& markup, std::vector<LintFinding>& out) {
    size_t help = 0;
    for (const CommandPlace& c : markup.commands) {
        if (c.letter != 'F' || help >= markup.key_help_texts.size()) continue;
        const std::string text(markup.key_help_texts[help].begin(), markup.key_help_texts[help].end());
        ++help;
        // A set, so a key that the same text names twice gives one finding.
        std::set<int> named;
        for (size_t i = 0; i + 1 < text.size(); ++i) {
            // A letter or digit before the F makes it part of a word: "PDF1" names no key, while
            // "F1" and "(F1" do.
            if (text[i] != 'F' || !is_digit(text[i + 1]) ||
                (i > 0 && std::isalnum(static_cast<unsigned char>(text[i - 1]))))
                continue;
            // F10 is the one key with two digits; F0 gives 0 and is dropped by the range check
            // below.
            const int n = text[i + 1] == '1' && i + 2 < text.size() && text[i + 2] == '0' ? 10 : text[i + 1] - '0';
            if (n >= 1 && n <= 10) named.insert(n);
        }
        // The marker for F10 is named 0, because marker names are single digits: F3 looks for
        // marker 3 and F10 for marker 0.
        for (const int n : named)
            if (!has_marker(markup, static_cast<uint8_t>(n == 10 ? '0' : '0' + n)))
                out.push_back(at_command(source, c, "no-marker",
                                         "the key help names F" + std::to_string(n) +
                                             ", which has no marker to go to"));
    }
}

// O hides the rest of the page; without an N after it on the page, only a key shows the text again.
void check_hidden_text(const LintSource& source, const Markup& markup, std::vector<LintFinding>& out) {
    // The commands stand in reading order, so only those behind this O are searched. The page is
    // counted from the line of the O itself: with O on line index 5, an N counts up to index 27.
    for (size_t i = 0; i < markup.commands.size(); ++i) {
        const CommandPlace& o = markup.commands[i];
        if (o.letter != 'O') continue;
        const bool shown_again = std::any_of(markup.commands.begin() + static_cast<long>(i) + 1, markup.commands.end(),
                                             [&](const CommandPlace& n) {
                                                 return n.letter == 'N' && n.line < o.line + page_lines;
                                             });
        if (!shown_again)
            out.push_back(at_command(source, o, "hidden",
                                     "the text after O stays hidden until a key: no N on this page"));
    }
}

// The commands that act on the page drawn at `view`, up to the first that gives the drawing up.
std::vector<const CommandPlace*> acting_commands(const Markup& markup, ProbeView view) {
    // The commands are walked in reading order, which the stop at the first abandoning letter
    // depends on. The pointers go into the markup's own list, so they hold only as long as that
    // list lives and is not changed.
    std::vector<const CommandPlace*> acting;
    for (const CommandPlace& c : markup.commands) {
        const auto top = static_cast<size_t>(std::max<int>(view.top_line, 0));
        // Besides the lines above and below the page, this leaves out a command whose tilde stands
        // left of the view's column offset. Negative view values count as 0.
        if (c.line < top || c.line >= top + page_lines ||
            c.index < static_cast<size_t>(std::max<int>(view.column_offset, 0)))
            continue;
        if (view_moving_letters.find(static_cast<char>(c.letter)) == std::string_view::npos) continue;
        acting.push_back(&c);
        // The test comes after the push, so the command that gives the drawing up is itself in the
        // result.
        if (abandoning_letters.find(static_cast<char>(c.letter)) != std::string_view::npos) break;
    }
    return acting;
}

// Top lines to start the probe from: each view-moving command at the bottom and at the top of a page.
std::vector<int16_t> probe_starts(const LintSource& source, const Markup& markup) {
    // The top line that puts the last line at the bottom of the page: 77 for 100 lines, and 0 for
    // a document shorter than a page.
    const int last_top = std::max<int>(0, static_cast<int>(source.lines.size()) - static_cast<int>(page_lines));
    // The set drops start lines that several commands share, so that none is probed twice, and
    // hands them over in rising order.
    std::set<int16_t> starts;
    for (const CommandPlace& c : markup.commands) {
        if (view_moving_letters.find(static_cast<char>(c.letter)) == std::string_view::npos) continue;
        const int line = static_cast<int>(c.line);
        // In a document of 100 lines, a command on line index 50 gives the starts 28 and 50; one
        // on index 90 gives 68 and, held to the last top line, 77.
        starts.insert(static_cast<int16_t>(std::clamp(line - static_cast<int>(page_lines) + 1, 0, last_top)));
        starts.insert(static_cast<int16_t>(std::clamp(line, 0, last_top)));
    }
    return {starts.begin(), starts.end()};
}

// Commands that the repeat guard alone stops: the document packed and run with no key typed.
void check_repeats(const LintSource& source, const Markup& markup, std::vector<LintFinding>& out) {
    // The stored text is packed with its encoding named, so that its bytes are not put through
    // automatic detection.
    PackOptions options;
    options.name = "lint";
    options.encoding = TextEncoding::cp437;
    const PackedImage packed = pack_image(source.stored_text, options);
    if (!packed.image) return;  // too large: reported on its own
    const std::vector<int16_t> starts = probe_starts(source, markup);
    const RepeatProbe probe = probe_repeats(*packed.image, starts);
    // One command can act in several views and cycles; going by its address, it is reported once.
    std::set<const CommandPlace*> reported;
    for (const auto& cycle : probe.cycles)
        for (const ProbeView view : cycle)
            for (const CommandPlace* c : acting_commands(markup, view))
                if (reported.insert(c).second)
                    out.push_back(at_command(source, *c, "repeats",
                                             "this command repeats on every redraw until the repeat guard stops it"));
    // The cycles found up to then are still reported above; this finding says that there may be
    // more.
    if (!probe.complete)
        out.push_back({0, 0, Severity::warning, "repeats-unchecked", "the repeat check stopped at its work bound"});
}

void check_size(const LintSource& source, std::vector<LintFinding>& out) {
    // Each LineTable entry takes two bytes, and there is one entry more than lines, for the end of
    // the text: 1000 bytes in 10 lines need 1022.
    const size_t size = source.stored_text.size() + 2 * (source.lines.size() + 1);
    if (size > max_text_and_table)
        out.push_back({0, 0, Severity::error, "too-large",
                       "the text and its line table take " + std::to_string(size) + " bytes, " +
                           std::to_string(size - max_text_and_table) + " more than an image holds"});
}

const char* severity_name(Severity s) { return s == Severity::error ? "error" : "warning"; }

}  // namespace

// Warnings alone leave this false.
bool LintReport::has_error() const {
    return std::ranges::any_of(findings, [](const LintFinding& f) { return f.severity == Severity::error; });
}

// Reading the source and the markup comes first, since every check works on their results, and
// both add findings of their own. The checks append in any order; the sort at the end puts the
// findings in the order of their places.
LintReport lint_document(std::span<const uint8_t> file) {
    LintReport report;
    auto& findings = report.findings;
    const LintSource source = read_lint_source(file, findings);
    const Markup markup = read_markup(source, findings);
    check_marker_requests(source, markup, findings);
    check_function_keys(source, markup, findings);
    check_hidden_text(source, markup, findings);
    check_size(source, findings);
    check_repeats(source, markup, findings);
    std::ranges::stable_sort(findings, [](const LintFinding& a, const LintFinding& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    return report;
}

std::string lint_text(const LintReport& report, std::string_view name) {
    std::string out;
    for (const LintFinding& f : report.findings) {
        out += std::string(name) + ":";
        if (f.line != 0) out += std::to_string(f.line) + ":" + std::to_string(f.column) + ":";
        out += std::string(" ") + severity_name(f.severity) + ": " + f.message + "\n";
    }
    return out;
}

std::string lint_json(const LintReport& report, std::string_view name) {
    std::string out = "{\"file\":";
    append_json_string(out, name);
    out += ",\"findings\":[";
    for (size_t i = 0; i < report.findings.size(); ++i) {
        const LintFinding& f = report.findings[i];
        if (i) out += ',';
        // The line feed puts each finding on a line of its own within the one JSON object.
        out += "\n{\"line\":" + std::to_string(f.line) + ",\"column\":" + std::to_string(f.column) +
               ",\"severity\":\"" + severity_name(f.severity) + "\",\"kind\":";
        append_json_string(out, f.kind);
        out += ",\"message\":";
        append_json_string(out, f.message);
        out += '}';
    }
    out += "]}\n";
    return out;
}

}  // namespace selfdoc
