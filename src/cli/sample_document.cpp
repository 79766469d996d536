// The built-in sample document: a tour of selfdoc written in its own markup.
#include "cli/sample_document.h"

#include <algorithm>
#include <string>

#include "image/pack.h"

namespace selfdoc {
namespace {

// Every line begins and ends in the page colour (~1F), so a line drawn alone, scrolled in, shows alike.
// Each topic begins with its marker and fills one page of 23 lines, so PgDn turns topic by topic.
constexpr std::string_view tour =
    R"tour(~#0~1F~/R~/H{                            selfdoc: a guided tour}~/F{Esc=Quit F1-F9=Topics F10=Menu PgDn PgUp ↓↑ F=Find N=Line }
~1F
~1F  ~1B╔════════════════════════════════════════════════════════════════════════╗~1F
~1F  ~1B║~1F  Welcome to ~1Eselfdoc~1F: a text and the viewer that shows it, in one file. ~1B║~1F
~1F  ~1B║~1F  What you read now is such a document, drawn by its viewer on a        ~1B║~1F
~1F  ~1B║~1F  virtual PC, cell by cell, the way an old DOS machine showed it.       ~1B║~1F
~1F  ~1B╚════════════════════════════════════════════════════════════════════════╝~1F
~1F
~1F  Every topic below begins with an invisible marker. Press its key to jump:
~1F
~1F      ~70 F1 ~1F  ~1EThe keys~1F                  ~70 F6 ~1F  ~1EHidden text and waiting~1F
~1F      ~70 F2 ~1F  ~1EColours~1F                   ~70 F7 ~1F  ~1EA page that holds the keys~1F
~1F      ~70 F3 ~1F  ~1EBoxes and line drawing~1F    ~70 F8 ~1F  ~1EMaking your own documents~1F
~1F      ~70 F4 ~1F  ~1EMarkers and menus~1F         ~70 F9 ~1F  ~1EA page that scrolls by itself~1F
~1F      ~70 F5 ~1F  ~1ETitle and key help~1F        ~70 F10~1F  ~1Eback to this menu~1F
~1F
~1F  Or read on page by page with ~1EPgDn~1F, line by line with ~1E↓~1F; ~1EEsc ~1Fquits.
~1F  The title bar and the key help at the bottom were set by this page itself.
~1F
~1F
~1F
~1F
~1F
~#1~1F~/R~1E ═══ 1. The keys ═══════════════════════════════════════════════════════════~1F~/H{                            selfdoc tour: 1. The keys}
~1F
~1F    ~1EPgDn  PgUp~1F        the next or the previous page of 23 lines
~1F    ~1E↓  ↑~1F              one line on or back
~1F    ~1E→  ←~1F              20 columns sideways and back (try the wide line below)
~1F    ~1EHome  End ~1F        the first page, the last page
~1F    ~1EF1 ... F10~1F        jump to the document's markers 1 ... 9 and 0
~1F    ~1EF~1F                 find a phrase; capitals do not matter
~1F    ~1EC~1F                 find the same phrase again, further on
~1F    ~1EN~1F                 go to a line number
~1F    ~1ET~1F                 write the text to a file, or LPT1 / LPT2 for the printer
~1F    ~1ECtrl+S~1F or ~1EAlt+S~1F   scroll by itself; ~1EU ~1Fscrolls backward
~1F~1F                      while it scrolls: ~1EIns~1F faster, ~1EDel~1F slower, ~1ESpace~1F pause
~1F    ~1ES~1F                 switch between BIOS and direct video output
~1F    ~1EEsc~1F               quit; the last page stays on the screen
~1F
~1F  A wide line: → this one goes on past the right edge of the screen, so press the Right arrow to read the rest of it, and Left to come back. ←
~1F
~1F  In a prompt (F, N, T) the line editor takes ~1E← → Del Bksp~1F; ~1EHome~1F or ~1EEnd~1F
~1F  empties the field, ~1EIns~1F switches insert and overwrite, ~1EEnter~1F accepts and
~1F  ~1EEsc~1F gives up.
~1F
~1F
~#2~1F~/R~1E ═══ 2. Colours ════════════════════════════════════════════════════════════~1F~/H{                            selfdoc tour: 2. Colours}
~1F
~1F  A tilde and two hexadecimal digits set the colour: the first digit is the
~1F  background, the second the foreground. This page is written in ~~1F, white
~1F  on blue. The sixteen foregrounds, on black:
~1F
~1F     ~00 0 ~01 1 ~02 2 ~03 3 ~04 4 ~05 5 ~06 6 ~07 7 ~08 8 ~09 9 ~0A A ~0B B ~0C C ~0D D ~0E E ~0F F ~1F
~1F     ~00██~01██~02██~03██~04██~05██~06██~07██~08██~09██~0A██~0B██~0C██~0D██~0E██~0F██~1F
~1F
~1F  The eight backgrounds, with white letters:
~1F
~1F     ~0F 0 ~1F 1 ~2F 2 ~3F 3 ~4F 4 ~5F 5 ~6F 6 ~7F 7 ~1F   black, blue, green, cyan, red, magenta,
~1F                                brown and light grey
~1F
~1F  A background digit of 8 or more makes the letters blink: ~CE ~~CE blinks ~1F
~1F
~1F  A colour holds until the next code, also across lines: begin each line
~1F  with its colour, as this document does. Two tildes show one: ~~~~. A tilde
~1F  before a brace shows the brace alone: ~{.
~1F
~1F
~1F
~1F
~#3~1F~/R~1E ═══ 3. Boxes and line drawing ═════════════════════════════════════════════~1F~/H{                            selfdoc tour: 3. Boxes and line drawing}
~1F
~1F  The PC character set has lines, corners, shades and blocks:
~1F
~1F   ~3F┌──────────┬──────────┐~1F   ~2F╔══════════╦══════════╗~1F   ~4E╒══════════╤══════════╕~1F
~1F   ~3F│  single  │  lines   │~1F   ~2F║  double  ║  lines   ║~1F   ~4E│  mixed   │  lines   │~1F
~1F   ~3F├──────────┼──────────┤~1F   ~2F╠══════════╬══════════╣~1F   ~4E╞══════════╪══════════╡~1F
~1F   ~3F│    ┼     │    ┴     │~1F   ~2F║    ╬     ║    ╩     ║~1F   ~4E│    ╪     │    ╧     │~1F
~1F   ~3F└──────────┴──────────┘~1F   ~2F╚══════════╩══════════╝~1F   ~4E╘══════════╧══════════╛~1F
~1F
~1F     ~1F░░░░ ▒▒▒▒ ▓▓▓▓ ████   ▀▀▀▀ ▄▄▄▄ ▌▐▌▐   ■ ∙ · ♦ ♣ ♠ ♥ ♂ ♀ ☺ ☻ ♫ ☼ ► ◄ ▲ ▼
~1F     ~1Fα ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩ ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° √ ⁿ ² ½ ¼ é ñ ü Ç £ ¥ ƒ
~1F
~1F  Write the document in UTF-8 and selfdoc pack turns these into the PC's bytes.
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~#4~1F~/R~1E ═══ 4. Markers and menus ══════════════════════════════════════════════════~1F~/H{                            selfdoc tour: 4. Markers and menus}
~1F
~1F  A tilde, a hash and a digit make a marker: it shows nothing and takes no
~1F  column. ~1EF1~1F to ~1EF9~1F jump to the next marker ~~#1 to ~~#9 after the top line,
~1F  ~1EF10~1F to the next ~~#0; pressed again they find the one after that.
~1F
~1F  The jump puts the marker's line at the top; a marker in the middle of a
~1F  line also moves the view sideways to it, so put markers at line starts.
~1F  The menu on the first page is nothing more than text beside the markers
~1F  that begin each topic.
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~#5~1F~/R~1E ═══ 5. Title and key help ═════════════════════════════════════════════════~1F~/H{                            selfdoc tour: 5. Title and key help}
~1F
~1F  ~~/H{text} puts a new title in the bar at the top while its line is drawn,
~1F  from the bar's first column: every topic of this tour retitles it so.
~1F  ~~/F{text} replaces the key help at the bottom (up to 63 characters); the
~1F  Row and Col figures stay. This line sets it:~/F{This key help came from a ~/F command; F10 restores the tour's}
~1F  and the menu's first line sets the tour's own again.
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~#6~1F~/R~1E ═══ 6. Hidden text and waiting ════════════════════════════════════════════~1F~/H{                            selfdoc tour: 6. Hidden text and waiting}
~1F
~1F  ~~/O hides what follows, ~~/N shows it again; the columns stay in place:
~1F
~1F     The answer is [~/O  forty-two  ~/N]. Press ↓ and it is still hidden.
~1F
~1F  ~~/W waits for a key right where it stands; the rest of the page comes after:
~1F
~1F     ~1EPress a key to go on (Esc would quit).~1F~/W
~1F
~1F     Thank you. A presentation can wait like this between its points.
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~#7~1F~/R~1E ═══ 7. A page that holds the keys ═════════════════════════════════════════~1F~/H{                            selfdoc tour: 7. A page that holds the keys}
~1F
~1F  ~~/P lets only F1 to F10 and Esc act until a ~~/R is drawn: a document can
~1F  make its reader choose from a menu. The line below does it.
~1F
~1F  ~4E► While this line is on the screen only F1-F10 and Esc work: press F8. ◄~1F~/P
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~1F
~#8~1F~/R~1E ═══ 8. Making your own documents ══════════════════════════════════════════~1F~/H{                            selfdoc tour: 8. Making your own documents}
~1F
~1F  Write a text file with this markup, then:
~1F
~1F    ~1Eselfdoc pack notes.txt -o NOTES.EXE~1F            a DOS self-displaying file
~1F    ~1Eselfdoc pack notes.txt --native -o notes~1F       a Linux one: run ./notes
~1F    ~1Eselfdoc notes.txt~1F                              view a text at once
~1F    ~1Eselfdoc info NOTES.EXE~1F                         check an image
~1F    ~1Eselfdoc play NOTES.EXE --keys "<PgDn> <Down>"~1F  run it headless, for tests
~1F
~1F  The markup, each form with a tilde in front:
~1F
~1F    ~1E~~1F~1F     colour: background 1, foreground F   ~1E~~~~~1F  a tilde   ~1E~~{~1F  a brace
~1F    ~1E~~#1~1F     marker 1 for F1 (~~#0 for F10)
~1F    ~1E~~/H{..}~1F new title                  ~1E~~/F{..}~1F   new key help
~1F    ~1E~~/O~1F     hide text                  ~1E~~/N~1F       show text again
~1F    ~1E~~/W~1F     wait for a key             ~1E~~/Q~1F       quit
~1F    ~1E~~/S~1F     scroll by itself           ~1E~~/B~1F       the same, backward
~1F    ~1E~~/Z~1F     to the top once drawn      ~1E~~/T~1F       to the top at once
~1F    ~1E~~/U~1F     one line back              ~1E~~/D~1F       one line on
~1F    ~1E~~/P~1F     only F1-F10 and Esc        ~1E~~/R~1F       all keys again
~1F    ~1E~~/1~1F     jump to marker 1 (0 to 9)  ~1E~~/{..}~1F    search for a phrase
~1F    ~1E~~/X{..}~1F run a command, only when COMSPEC is set in the environment
~#9~1F~/R~1E ═══ 9. A page that scrolls by itself ══════════════════════════════════════~1F~/H{                            selfdoc tour: 9. A page that scrolls by itself}~/S
~1F
~1F  This topic's first line holds ~~/S: once the page is drawn it starts to
~1F  scroll on its own, a line every 8 ticks (about half a second).
~1F
~1F     ~1EIns~1F     faster, down to a tick a line
~1F     ~1EDel~1F     slower, up to 256 ticks a line
~1F     ~1ESpace~1F   pause, and Space again to go on
~1F     any other key stops it and then does its own work
~1F
~1F  ~1BA self-running show~1F
~1F
~1F  With ~~/S a document runs by itself, for a shop window or a talk.
~1F  ~~/W between the points waits for a key, and ~~/Z at the end returns to
~1F  the start, so the show can go round and round.
~1F
~1F  ~1BWhere it comes from~1F
~1F
~1F  On the PC such a document was one small program: the viewer, its settings
~1F  and the text, all in one 64 KB segment. selfdoc keeps that segment byte
~1F  for byte, runs the viewer on a virtual PC with its BIOS and DOS services,
~1F  and mirrors the PC's screen to your terminal.
~1F
~1F  The same run without a terminal, in virtual time, is ~1Eselfdoc play~1F:
~1F  it prints the final screen, or every detail as JSON.
~1F
~1F
~1F
~1F  ~1E═══ End of the tour ═══~1F
~1F
~1F  ~1EF10~1F brings back the menu, ~1EHome~1F the first page, ~1EEsc~1F quits.
~1F
~1F
~1F
~1F
~1F
~1F
)tour";

// Also the length of each full filler command: four bytes of prefix, 15 spaces and the closing
// brace make 20.
constexpr size_t sideways_step = 20;    // the columns an arrow key moves the view
// 1020 is 51 steps of 20. The last filler command starts at 1000 and ends at 1020, so even the
// furthest view begins right at the line's own bar command.
constexpr size_t widest_offset = 1020;  // the furthest the view moves sideways

// Takes both letter cases. steady_line also uses it to tell a colour code from the other items of
// three bytes.
bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// The bytes of the markup item at `at` of a tour line (0: a shown character there): a colour code,
// a marker, a doubled tilde, or a command with its braced text.
size_t markup_length(std::string_view line, size_t at) {
    // A tilde at the very end of a line has nothing to introduce and counts as a shown character.
    // The test also guards the read of the next byte. The caller must pass a position inside the
    // line.
    if (line[at] != '~' || at + 1 == line.size()) return 0;
    const char next = line[at + 1];
    // Both tildes are taken in one go. Otherwise the second tilde of "~~/H{text}", which the tour
    // uses to show the markup itself, would be read as the start of a real title command.
    if (next == '~') return 2;
    if (next == '#') return 3;
    // The length runs through the closing brace: for "~/F{ab}" at 0 the brace is at 6, which gives
    // 7. With no brace, find returns npos, and min cuts that to the last byte, so the item reaches
    // to the end of the line.
    if (next == '/' && at + 3 < line.size() && line[at + 3] == '{')
        return std::min(line.find('}', at), line.size() - 1) + 1 - at;
    // Commands without braces, such as "~/R". This has to follow the braced case, which begins
    // with the same two bytes.
    if (next == '/') return 3;
    // Both digits are needed, so a tilde before other text falls through to 0. "~{" does so too:
    // the tilde and the brace are then counted as one byte each, which still adds up to its two
    // bytes.
    if (at + 2 < line.size() && is_hex_digit(next) && is_hex_digit(line[at + 2])) return 3;
    return 0;
}

// Only the title and key help commands count. The item must begin with one, so the same letters
// further along in a text do not match.
bool is_bar_command(std::string_view item) { return item.starts_with("~/H{") || item.starts_with("~/F{"); }

// A view moved sideways draws a line from a multiple of 20 bytes in, and markup it starts inside shows
// as text. Zero-width commands like the line's own bar command (`prefix`: "~/H{" or "~/F{"), from `at`
// on, each ending on such a multiple up to the widest view, make every sideways view begin on the start
// of one, so that the line's own commands, after them, always run whole and have the last word. Gaps
// too short for a command take a space or the line's colour code.
std::string bar_command_filler(size_t at, std::string_view prefix, std::string_view colour) {
    // The bytes from `at` to the next multiple of 20. The outer remainder turns a full step into 0
    // when `at` is already on one: 49 gives 11, 40 gives 0.
    const size_t gap = (sideways_step - at % sideways_step) % sideways_step;
    std::string filler;
    // Five bytes are the shortest command of this kind, the prefix and a closing brace with
    // nothing between. A gap of 11 becomes the prefix, 6 spaces and the brace. A gap of 3 or 4
    // repeats the colour already in force, which changes nothing on the screen, plus a space if
    // one byte is left over.
    if (gap >= 5) filler = std::string(prefix) + std::string(gap - 5, ' ') + "}";
    else if (gap >= 3) filler = std::string(colour) + std::string(gap - 3, ' ');
    else filler = std::string(gap, ' ');
    // `at` is now a multiple of 20 and stays one, since each command added is exactly one step
    // long. From 20 the loop adds 50 commands, the last one starting at 1000. A line already at or
    // past 1020 gets only the gap filled.
    for (at += gap; at < widest_offset; at += sideways_step)
        filler += std::string(prefix) + std::string(sideways_step - 5, ' ') + "}";
    // For a start of up to 1020 the filler is exactly 1020 - `at` bytes long. The tour's first
    // line has 9 bytes before its title command, so it gets 11 and then 1000, 1011 in all.
    return filler;
}

// One tour line with the filler in front of its first bar command, if it has one.
std::string steady_line(std::string_view line) {
    // A view into `line` once a colour code is met, so no copy is made. It is handed on because a
    // short gap is filled with the colour in force at that point.
    std::string_view colour = "~1F";  // the tour's page colour, until the line sets its own
    // Counted apart from the index i, which walks the UTF-8 bytes. The view moves over the packed
    // text, where a box-drawing character takes one byte instead of three, so the filler has to be
    // measured in packed bytes.
    size_t at = 0;                    // the CP437 bytes of the line so far
    for (size_t i = 0; i < line.size();) {
        // A shown character gives 0, which is raised to 1 so that the loop always moves on. Such
        // characters are walked one UTF-8 byte at a time.
        const size_t length = std::max<size_t>(markup_length(line, i), 1);
        const std::string_view item = line.substr(i, length);
        // Tested before the item is added to `at`, so `at` is where the command itself would
        // start. The first bar command settles the line: later ones stand behind it and so behind
        // the filler as well. The filler borrows this command's first four bytes as its prefix, so
        // it sets the same bar.
        if (is_bar_command(item))
            return std::string(line.substr(0, i)) + bar_command_filler(at, item.substr(0, 4), colour) +
                   std::string(line.substr(i));
        // Markers and plain commands are three bytes long too, but their second byte is '#' or
        // '/', which is no hex digit.
        if (length == 3 && is_hex_digit(item[1])) colour = item;
        // Continuation bytes have 10 as their top bits and add 0, while the first byte of a
        // character adds 1: the three bytes E2 95 90 of a double line add 1, 0 and 0. Markup is
        // plain ASCII, so its length is the same before and after packing.
        at += length == 1 ? (line[i] & 0xC0) != 0x80 : length;  // a shown character: one byte per code point
        i += length;
    }
    // A line without a bar command comes back unchanged.
    return std::string(line);
}

// Applies steady_line line by line and leaves the line structure alone. Colours are not carried
// over: each line starts again from the page colour, which fits the tour because its lines set
// their own colour at the start.
std::string steady_when_moved_sideways(std::string_view text) {
    std::string out;
    for (size_t start = 0; start < text.size();) {
        // At the last line find returns npos, which min turns into the end of the text, so a text
        // without a final line feed works too.
        const size_t end = std::min(text.find('\n', start), text.size());
        out += steady_line(text.substr(start, end - start));
        // The line feed is put back only where there was one, so the result ends just as the input
        // did.
        if (end < text.size()) out += '\n';
        // Steps over the line feed. After a final one, start equals the size and the loop stops
        // without adding an empty line.
        start = end + 1;
    }
    return out;
}

}  // namespace

std::string_view sample_text() {
    // Built on the first call and kept for the rest of the program, so the returned view stays
    // valid and later calls do no work. Being a local static, it is initialized once even when
    // threads call at the same time.
    static const std::string text = steady_when_moved_sideways(tour);
    return text;
}

// Packs the text anew on each call, and the caller owns the result. The text is the filled-out one
// from sample_text, not the raw tour, so the packed bytes match the positions steady_line counted.
LoadedDocument sample_document() {
    PackOptions options;
    options.name = "the built-in sample";
    options.title = "selfdoc: a guided tour";
    const auto text = sample_text();
    // Packing makes a valid image: it is used as it is, with no second validation.
    PackedImage packed = pack_image({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, options);
    // The error travels with the image: callers test the image first and print the error when
    // there is none.
    return {std::move(packed.image), std::move(packed.error)};
}

}  // namespace selfdoc
