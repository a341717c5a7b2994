# bash completion for velmar-pack: its commands, each command's options, and files where a
# file is asked for (folders for --tree, registry files for --reg, JSON for descriptions).
_velmar_pack() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  local every="-h --help --version -q --quiet -v --verbose"
  local command="" i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      pack|dump|describe) command=${COMP_WORDS[i]}; break ;;
    esac
  done
  COMPREPLY=()

  case $prev in
    --tree) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    --reg) COMPREPLY=($(compgen -f -X '!*.[rR][eE][gG]' -- "$cur") $(compgen -d -- "$cur")); return ;;
    --interface|-o|--output) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    --code-page)
      COMPREPLY=($(compgen -W "874 932 936 949 950 1250 1251 1252 1253 1254 1255 1256 1257 1258 latin1" -- "$cur"))
      return ;;
    --no-warn)
      COMPREPLY=($(compgen -W "run-selector missing-message no-interface no-window relative-path
                               directory-order hkcr-subtree root-subtree flag-bits window-style
                               window-placement font-face control-count control-type
                               control-style control-text link-markup language-fallback
                               image-style control-image image-id image-kind signed-stub" -- "$cur"))
      return ;;
    --to|--owned|--existing|--shared|--shared-com|--backup|--name|--schema) return ;;
  esac

  local options
  case $command in
    "") COMPREPLY=($(compgen -W "pack dump describe $every" -- "$cur")); return ;;
    pack) options="--strict --no-warn" ;;
    dump) options="--json --no-warn" ;;
    describe)
      options="--tree --to --reg --owned --existing --shared --shared-com --backup --name
               --code-page --interface --standard-interface --schema -o --output --strict
               --no-warn" ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options $every --" -- "$cur"))
  elif [[ $command != describe ]]; then
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
}
complete -o filenames -F _velmar_pack velmar-pack
