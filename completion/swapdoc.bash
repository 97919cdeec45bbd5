# bash completion for swapdoc: its commands, their options, and files.

_swapdoc() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  if ((COMP_CWORD == 1)); then
    mapfile -t COMPREPLY < <(compgen -W 'to-ws to-dos to-md info --help --version' -- "$cur")
    return
  fi
  # --output=PATH arrives as three words: the option, "=" and the value.
  if [[ $cur == = ]]; then
    cur=
  elif [[ $prev == = ]] && ((COMP_CWORD > 2)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  case $prev in
    -o | --output)
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return
      ;;
    -d | --output-dir)
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      return
      ;;
    -j | --jobs)
      return
      ;;
    --underline)
      mapfile -t COMPREPLY < <(compgen -W 'emphasis span' -- "$cur")
      return
      ;;
  esac
  if [[ $cur == -* ]]; then
    local options='--output= --output-dir= --force --jobs= --quiet --help --version'
    case ${COMP_WORDS[1]} in
      to-ws) options+=' --unix' ;;
      to-dos) options+=' --unix --strip-dots --mark-enhancements' ;;
      to-md) options+=' --strip-dots --underline=' ;;
      info) options='--jobs= --quiet --json --help --version' ;;
    esac
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2> /dev/null
    return
  fi
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}

complete -o filenames -o bashdefault -F _swapdoc swapdoc
