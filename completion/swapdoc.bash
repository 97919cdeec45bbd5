# bash completion for swapdoc: its commands, their options, and files.

_swapdoc() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  if ((COMP_CWORD == 1)); then
    mapfile -t COMPREPLY < <(compgen -W 'to-ws to-dos to-md info --help --version -h -V' -- "$cur")
    return
  fi
  # After "--" every word is a FILE.
  local word
  for word in "${COMP_WORDS[@]:2:COMP_CWORD-2}"; do
    if [[ $word == -- ]]; then
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return
    fi
  done
  # --output=PATH arrives as three words: the option, "=" and the value.
  if [[ $cur == = ]]; then
    cur=
  elif [[ $prev == = ]] && ((COMP_CWORD > 2)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  # The value of an option, alone or last of a cluster such as -fo.
  if [[ $prev == --output || $prev == --files0-from || $prev =~ ^-[fnkqrv]*o$ ]]; then
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    return
  elif [[ $prev == --output-dir || $prev =~ ^-[fnkqrv]*d$ ]]; then
    mapfile -t COMPREPLY < <(compgen -d -- "$cur")
    return
  elif [[ $prev == --jobs || $prev =~ ^-[fnkqrv]*j$ || $prev == --width ]]; then
    return
  elif [[ $prev == --from ]]; then
    # The formats are pandoc's own; json needs no pandoc.
    local formats
    formats=$(pandoc --list-input-formats 2> /dev/null)
    [[ $'\n'$formats$'\n' == *$'\n'json$'\n'* ]] || formats+=$'\n'json
    mapfile -t COMPREPLY < <(compgen -W "$formats" -- "$cur")
    compopt +o filenames 2> /dev/null
    return
  elif [[ $prev == --emphasis ]]; then
    mapfile -t COMPREPLY < <(compgen -W 'italic underline' -- "$cur")
    compopt +o filenames 2> /dev/null
    return
  elif [[ $prev == --underline ]]; then
    mapfile -t COMPREPLY < <(compgen -W 'emphasis span' -- "$cur")
    compopt +o filenames 2> /dev/null
    return
  elif [[ $prev == --markdown ]]; then
    mapfile -t COMPREPLY < <(compgen -W 'pandoc gfm commonmark' -- "$cur")
    compopt +o filenames 2> /dev/null
    return
  fi
  if [[ $cur == -* ]]; then
    local options='--output= --output-dir= --force --no-clobber --keep-date --jobs= --quiet'
    options+=' --recursive --all --verbose --files0-from='
    local short='-o -d -f -n -k -j -q -r -v'
    case ${COMP_WORDS[1]} in
      to-ws) options+=' --unix --from= --width= --emphasis=' ;;
      to-dos) options+=' --unix --strip-dots --mark-enhancements' ;;
      to-md) options+=' --strip-dots --underline= --no-headings --comments --markdown=' ;;
      info) options='--jobs= --quiet --json --recursive --files0-from=' short='-j -q -r' ;;
    esac
    options+=" --help --version $short -h -V"
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    # Options are no file names: quoted as one, "--underline=" would come
    # out "--underline\=", a word that takes no value.
    compopt +o filenames 2> /dev/null
    [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2> /dev/null
    return
  fi
  # Under -r a FILE is mostly a directory of the tree to convert.
  for word in "${COMP_WORDS[@]:2:COMP_CWORD-2}"; do
    if [[ $word == --recursive || $word =~ ^-[fnkqv]*r[fnkqv]*$ ]]; then
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      return
    fi
  done
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}

complete -o filenames -o bashdefault -F _swapdoc swapdoc
