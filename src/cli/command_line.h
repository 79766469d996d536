// A subcommand's words read from one table of its options: values as "--name value" or "--name=value",
// one wording for each usage error, and the --help text made from the same table.
#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/messages.h"
#include "cli/subcommands.h"

namespace selfdoc::cli {

// One option of a subcommand that builds a `Line` from its words.
template <typename Line>
struct Option {
    std::string_view name;        // "--title"
    std::string_view short_name;  // "-o", or empty
    std::string_view value;       // the value's name in --help ("T"); empty for an option without one
    std::string_view help;        // what it does, laid out to fit 80 columns
    // Takes the value (empty for an option without one); returns the usage error, empty when good.
    std::string (*take)(Line& line, const std::string& value);
};

template <typename Line>
struct CommandSyntax {
    std::string_view name;      // "pack"
    std::string_view synopsis;  // what follows "usage: selfdoc ", the name first
    std::string_view about;     // shown between the usage line and the options, laid out to fit 80 columns
    std::string_view operand;   // the operand's name in messages: "TEXT"
    size_t least_operands;
    size_t most_operands;
    std::span<const Option<Line>> options;
};

struct CommandWords {
    bool help = false;                  // -h or --help was given
    std::vector<std::string> operands;  // in order; "-" is one, and so is every word after "--"
    std::string error;                  // the first usage error, when not empty
};

namespace detail {

inline bool is_option_word(std::string_view word) { return word.size() > 1 && word[0] == '-'; }

// The option that `word` names, exactly or as "--name=value"; `inline_value` then holds the value.
template <typename Line>
const Option<Line>* option_named(std::span<const Option<Line>> options, std::string_view word,
                                 std::optional<std::string>& inline_value) {
    for (const auto& option : options) {
        if (word == option.name || (!option.short_name.empty() && word == option.short_name)) return &option;
        if (word.starts_with(option.name) && word.size() > option.name.size() && word[option.name.size()] == '=') {
            inline_value = std::string(word.substr(option.name.size() + 1));
            return &option;
        }
    }
    return nullptr;
}

// `text` with its line breaks read as spaces, laid out in lines of at most `width` columns (a longer word
// stands alone); each line after the first begins with `indent`.
std::string flowed(std::string_view text, size_t width, std::string_view indent);
std::string operand_count_error(std::string_view operand, size_t given, size_t least, size_t most);
std::string help_text(std::string_view synopsis, std::string_view about, std::span<const std::string> lefts,
                      std::span<const std::string_view> helps);

}  // namespace detail

// Reads `args` into `line`, option by option in order, and stops at the first usage error.
template <typename Line>
CommandWords read_command_words(const CommandSyntax<Line>& syntax, Args args, Line& line) {
    CommandWords words;
    bool options_ended = false;
    for (size_t next = 0; next < args.size() && words.error.empty();) {
        const std::string_view word = args[next++];
        std::optional<std::string> inline_value;
        const Option<Line>* option = nullptr;
        if (options_ended || !detail::is_option_word(word)) {
            words.operands.emplace_back(word);
        } else if (word == "--") {
            options_ended = true;
        } else if (word == "-h" || word == "--help") {
            words.help = true;
        } else if (!(option = detail::option_named(syntax.options, word, inline_value))) {
            words.error = "unknown option " + std::string(word);
        } else if (option->value.empty() && inline_value) {
            words.error = std::string(option->name) + " takes no value";
        } else if (!option->value.empty() && !inline_value && next == args.size()) {
            words.error = std::string(word) + " needs a value";
        } else {
            const std::string value = option->value.empty() ? std::string()
                                      : inline_value        ? *inline_value
                                                            : std::string(args[next++]);
            words.error = option->take(line, value);
        }
    }
    if (words.error.empty() && !words.help)
        words.error = detail::operand_count_error(syntax.operand, words.operands.size(), syntax.least_operands,
                                                  syntax.most_operands);
    return words;
}

// "usage: selfdoc SYNOPSIS", the text about the command, then each option and what it does.
template <typename Line>
std::string help_text(const CommandSyntax<Line>& syntax) {
    std::vector<std::string> lefts;
    std::vector<std::string_view> helps;
    for (const auto& option : syntax.options) {
        std::string left = option.short_name.empty() ? std::string() : std::string(option.short_name) + ", ";
        left += std::string(option.name) + (option.value.empty() ? "" : " " + std::string(option.value));
        lefts.push_back(std::move(left));
        helps.push_back(option.help);
    }
    lefts.emplace_back("-h, --help");
    helps.emplace_back("this text");
    return detail::help_text(syntax.synopsis, syntax.about, lefts, helps);
}

// The exit code when the words end the command before it runs: --help printed, or the usage error
// reported under the command's name; nothing when the command goes on.
template <typename Line>
std::optional<int> ended_by_words(const CommandSyntax<Line>& syntax, const CommandWords& words) {
    if (words.help) return print_help(help_text(syntax));
    if (!words.error.empty()) return usage_error(syntax.name, words.error);
    return std::nullopt;
}

// A subcommand's words read once: the line its options built, its operands, and the exit code when
// the words end it before it runs.
template <typename Line>
struct ParsedCommand {
    Line line;
    std::vector<std::string> operands;
    std::optional<int> ended;  // --help printed or a usage error reported: the command returns this
};

template <typename Line>
ParsedCommand<Line> parse_command(const CommandSyntax<Line>& syntax, Args args) {
    ParsedCommand<Line> command;
    CommandWords words = read_command_words(syntax, args, command.line);
    command.ended = ended_by_words(syntax, words);
    command.operands = std::move(words.operands);
    return command;
}

}  // namespace selfdoc::cli
