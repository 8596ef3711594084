# bash completion for vtx, the command-line tool of VTX Studio.
# Installed as share/bash-completion/completions/vtx; bash-completion loads it on first use.

_vtx() {
    local cur prev words cword
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    local commands="at build check console dap debug device download lsp monitor ports run stats tokens help"
    if ((COMP_CWORD == 1)); then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi
    local command=${COMP_WORDS[1]}
    case $prev in
    -p | --port)
        COMPREPLY=($(compgen -W "$(seq 1 32)" -- "$cur") $(compgen -G "/dev/ttyUSB*" -- "$cur")
            $(compgen -G "/dev/ttyACM*" -- "$cur") $(compgen -G "/dev/serial/by-id/*" -- "$cur"))
        return
        ;;
    -b | --baud)
        COMPREPLY=($(compgen -W "9600 19200 38400 57600 115200" -- "$cur"))
        return
        ;;
    --slot)
        COMPREPLY=($(compgen -W "0 1" -- "$cur"))
        return
        ;;
    --run)
        COMPREPLY=($(compgen -W "once startup" -- "$cur"))
        return
        ;;
    --disable)
        COMPREPLY=($(compgen -W "A B C A,B A,C B,C A,B,C" -- "$cur"))
        return
        ;;
    -o | --output | --log)
        COMPREPLY=($(compgen -f -- "$cur"))
        return
        ;;
    -t | --timeout)
        return
        ;;
    esac
    local build="--release --disable --built-lines -o"
    local port="-p --port -b --baud"
    local options
    case $command in
    run | debug) options="$build" ;;
    check | stats) options="$build --json" ;;
    tokens) options="$build --raw" ;;
    build) options="--release --disable -o --no-check" ;;
    download) options="$build $port --slot --activate --run --no-check --progress" ;;
    at) options="$port -t --timeout" ;;
    console | monitor) options="$port -t --timeout --log" ;;
    ports) options="--probe --all --json -b --baud" ;;
    device)
        if ((COMP_CWORD == 2)) || [[ $prev == -* && $prev != -p && $prev != -b ]]; then
            options="status activate run stop delete $port"
        else
            options="--json --startup --yes $port"
        fi
        ;;
    help)
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        return
        ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options --help" -- "$cur"))
        return
    fi
    case $command in
    run | debug | check | stats | tokens | build | download)
        # Script sources and built files, and folders to walk into.
        COMPREPLY=($(compgen -f -X '!*.@(sc|scir)' -- "$cur") $(compgen -d -- "$cur"))
        ;;
    device)
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        ;;
    esac
}
complete -o filenames -F _vtx vtx
