# bash completion for quillmere-rip. The options and formats come from the program's own --help,
# so they stay true for the installed version.

_quillmere_rip_help() {
  "${1}" ${2:+"$2"} --help 2>/dev/null
}

_quillmere_rip_options() {
  _quillmere_rip_help "$1" "$2" | grep -oE '(^|[ ,])--?[A-Za-z][-A-Za-z0-9]*' | tr -d ' ,' | sort -u
}

_quillmere_rip_formats() {
  local help formats
  help=$(_quillmere_rip_help "$1" rip)
  formats=$(printf '%s\n' "$help" | grep -oE 'FORMAT:\{[^}]*\}' | head -n1 | sed 's/.*{//; s/}//; s/,/ /g')
  printf '%s\n' "${formats:-ipod wav wma mp3 ogg}"
}

_quillmere_rip_drives() {
  "$1" drives 2>/dev/null | cut -f2
}

_quillmere_rip() {
  local cur prev prog=${COMP_WORDS[0]} sub="" i
  COMPREPLY=()
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      drives | info | rip | check-log | verify | offset | repair) sub=${COMP_WORDS[i]}; break ;;
    esac
  done

  case $prev in
    -d | --drive)
      local IFS=$'\n'
      COMPREPLY=($(compgen -W "$(_quillmere_rip_drives "$prog")" -- "$cur"))
      COMPREPLY+=($(compgen -f -X '!*.@(cue|CUE|toc|TOC|nrg|NRG)' -- "$cur"))
      COMPREPLY+=($(compgen -d -- "$cur"))
      compopt -o filenames 2>/dev/null
      return ;;
    -f | --format)
      COMPREPLY=($(compgen -W "$(_quillmere_rip_formats "$prog")" -- "$cur"))
      return ;;
    -o | --output)
      compopt -o filenames 2>/dev/null
      COMPREPLY=($(compgen -d -- "$cur"))
      return ;;
    -t | --tracks)
      COMPREPLY=($(compgen -W "all 0" -- "$cur"))
      return ;;
    --read-mode)
      COMPREPLY=($(compgen -W "secure test-copy burst" -- "$cur"))
      return ;;
  esac

  if [[ -z $sub ]]; then
    if [[ $cur == -* ]]; then
      COMPREPLY=($(compgen -W "$(_quillmere_rip_options "$prog")" -- "$cur"))
    else
      COMPREPLY=($(compgen -W "drives info rip check-log verify offset repair" -- "$cur"))
    fi
    return
  fi
  if [[ $sub == check-log && $cur != -* ]]; then
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -X '!*.log' -- "$cur"))
    COMPREPLY+=($(compgen -d -- "$cur"))
    return
  fi
  if [[ $sub == offset && $prev == offset ]]; then
    COMPREPLY=($(compgen -W "find" -- "$cur"))
    return
  fi
  if [[ ($sub == verify || $sub == repair) && $cur != -* ]]; then
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -X '!*.@(cue|CUE)' -- "$cur"))
    COMPREPLY+=($(compgen -d -- "$cur"))
    return
  fi
  COMPREPLY=($(compgen -W "$(_quillmere_rip_options "$prog" "$sub")" -- "$cur"))
}

complete -F _quillmere_rip quillmere-rip
