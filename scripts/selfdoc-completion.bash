# bash completion for selfdoc: its commands, each command's options, the values some options take, and files.
# Installed as share/bash-completion/completions/selfdoc; it needs nothing beyond bash itself.

_selfdoc_options() {
    case "$1" in
    view) echo "--printer --mouse --plain --markup --tabs -h --help" ;;
    pack) echo "-o --output --title --encoding --notice --set --native --html --plain --markup --tabs --substitute -h --help" ;;
    unpack) echo "-o --output --utf8 -h --help" ;;
    info) echo "--areas -h --help" ;;
    play) echo "--keys --keys-file --mode --env --json --max-ticks --printer --command-timeout --plain --markup --tabs -h --help" ;;
    lint) echo "--format -h --help" ;;
    shot) echo "--keys -o --output --cell --frames --mode --max-ticks --plain --markup --tabs -h --help" ;;
    watch) echo "--printer --mouse --plain --markup --tabs -h --help" ;;
    *) echo "--help --version" ;;
    esac
}

_selfdoc() {
    local current=${COMP_WORDS[COMP_CWORD]}
    local previous=""
    ((COMP_CWORD > 0)) && previous=${COMP_WORDS[COMP_CWORD - 1]}
    local command=""
    local i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case "${COMP_WORDS[i]}" in
        view | pack | unpack | info | play | lint | shot | watch) command=${COMP_WORDS[i]}; break ;;
        esac
    done

    # Options whose value is a file, a choice or free text.
    case "$previous" in
    -o | --output | --notice | --keys-file)
        COMPREPLY=($(compgen -f -- "$current"))
        return ;;
    --encoding)
        COMPREPLY=($(compgen -W "utf8 cp437" -- "$current"))
        return ;;
    --format)
        COMPREPLY=($(compgen -W "text json" -- "$current"))
        return ;;
    --cell)
        COMPREPLY=($(compgen -W "8x16 9x16" -- "$current"))
        return ;;
    --set)
        COMPREPLY=($(compgen -W "text_attribute= direct_video= restricted_keys= pending_marker= pending_search= auto_scroll_request= hide_text=" -- "$current"))
        compopt -o nospace 2>/dev/null
        return ;;
    --title | --keys | --mode | --env | --max-ticks | --printer | --command-timeout | --tabs)
        COMPREPLY=()
        return ;;
    esac

    if [[ $current == -* ]]; then
        COMPREPLY=($(compgen -W "$(_selfdoc_options "$command")" -- "$current"))
    elif [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "view pack unpack info play lint shot watch" -- "$current") $(compgen -f -- "$current"))
    else
        COMPREPLY=($(compgen -f -- "$current"))
    fi
}

complete -o filenames -F _selfdoc selfdoc
