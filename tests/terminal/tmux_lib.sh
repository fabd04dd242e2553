# Shared by the terminal test scripts: a tmux server of the script's own (so
# nothing of other sessions leaks in), a scratch directory, and helpers that
# read the pane. Source it as: source tmux_lib.sh NAME
export LC_ALL=C.UTF-8

socket="$1-$$"
session=
t() { tmux -L "$socket" "$@"; }
work=$(mktemp -d)
# The games a test plays are kept in its scratch directory, not the user's.
export XDG_STATE_HOME="$work/state"
# A killed server leaves its socket file behind.
cleanup() {
    local path
    path=$(t display-message -p '#{socket_path}' 2>/dev/null || true)
    t kill-server 2>/dev/null || true
    [[ -n "$path" ]] && rm -f "$path"
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "--- screen ---" >&2
    screen >&2 || true
    exit 1
}

screen() { t capture-pane -t "$session" -p; }
row() { screen | sed -n "${1}p"; }

# Waits up to ten seconds for row $1 to start with $2.
wait_for_row() {
    local n=$1 text=$2
    for _ in $(seq 200); do
        [[ "$(row "$n")" == "$text"* ]] && return 0
        sleep 0.05
    done
    fail "row $n never began with '$text'"
}

# From vimba's title screen, once it shows, to the first turn: Kulkija,
# ihminen, taistelija.
make_character() {
    wait_for_row 5 "1=Pelaa"
    t send-keys -t "$session" 1
    wait_for_row 1 "NIMI:"
    t send-keys -t "$session" "Kulkija" Enter
    wait_for_row 1 "Rotu"
    t send-keys -t "$session" 2
    wait_for_row 1 "Ammattisi"
    t send-keys -t "$session" 1
    wait_for_row 10 "Kulkija"
}

# Waits up to ten seconds for the file $1 to appear; fails with $2.
wait_for_file() {
    for _ in $(seq 200); do
        [[ -e "$1" ]] && return 0
        sleep 0.05
    done
    fail "$2"
}
