// Random key scripts over the whole PC keyboard, from a fixed seed, for the soak.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace selfdoc::soak {

// Picks keys the way a restless user might: mostly movement and the viewer's letters, every other key
// now and then, Esc only rarely (it ends the run), and short waits between some keys.
class RandomKeys {
public:
    explicit RandomKeys(uint32_t seed) : random_(seed) {}

    // A script of `count` keys, waits not counted.
    std::string script(int count) {
        std::string out;
        for (int i = 0; i < count; ++i) {
            if (chance(8)) out += "<wait " + std::to_string(below(40) + 1) + "> ";
            out += key();
            out += ' ';
        }
        return out;
    }

private:
    std::string key() {
        static constexpr const char* movement[] = {"<Up>",   "<Down>", "<Left>", "<Right>",
                                                   "<PgUp>", "<PgDn>", "<Home>", "<End>"};
        static constexpr const char* editing[] = {"<Ins>", "<Del>", "<Enter>", "<Bksp>", "<Tab>", "<Space>"};
        static constexpr char viewer_letters[] = "TFCNUSsftcnu";
        const uint32_t roll = below(1000);
        if (roll < 1) return "<Esc>";
        if (roll < 400) return movement[below(8)];
        if (roll < 520) return editing[below(6)];
        if (roll < 640) return std::string(1, viewer_letters[below(sizeof viewer_letters - 1)]);
        if (roll < 740) return "<F" + std::to_string(below(10) + 1) + ">";
        if (roll < 760) return "<Shift-F" + std::to_string(below(10) + 1) + ">";
        if (roll < 790) return std::string(chance(2) ? "<Ctrl-" : "<Alt-") + static_cast<char>('A' + below(26)) + ">";
        if (roll < 820) return raw_key();
        if (roll < 900) return std::string(1, static_cast<char>('0' + below(10)));
        return std::string(1, printable());
    }

    // Any scan code but Esc's with any character, as an unusual keyboard or a keypad might give.
    std::string raw_key() {
        char text[16];
        std::snprintf(text, sizeof text, "<key %02X %02X>", 2 + below(0x5E), below(256));  // 01h would be Esc
        return text;
    }

    // A printable character other than the script's own delimiters.
    char printable() {
        for (;;) {
            const char c = static_cast<char>('!' + below(94));
            if (c != '<' && c != '>') return c;
        }
    }

    uint32_t below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(random_); }
    bool chance(uint32_t one_in) { return below(one_in) == 0; }

    std::mt19937 random_;
};

}  // namespace selfdoc::soak
