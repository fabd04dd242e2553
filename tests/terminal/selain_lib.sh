# Shared by the selain test scripts, after tmux_lib.sh: starting the real
# selain ($selain) in a session of its own and waiting for its prompt.

# Waits for the prompt below the listing; a listing that pauses after a
# screenful gets a key.
wait_for_prompt() {
    for _ in $(seq 200); do
        screen | grep -q "^filukka:" && return 0
        if screen | grep -q "Press any key"; then t send-keys -t "$session" " "; fi
        sleep 0.05
    done
    fail "no prompt"
}

# Starts selain in a new session $1, in the directory $work/files, recording
# the terminal modes before and after it, its exit status and its error
# output. Earlier sessions stay: killing the last one would stop the server
# under the next new-session.
start() {
    session=$1
    rm -f "$work/before" "$work/after" "$work/status" "$work/err"
    t new-session -d -s "$session" -x 80 -y 25 \
        "cd '$work/files'; stty -g >'$work/before'; '$selain' 2>'$work/err'; echo \$? >'$work/status'; stty -g >'$work/after'; sleep 60"
}
