# Helpers shared by the build and test scripts. Source it.

# step <name> <command...>: runs a named step of a script and prints one line with its time, so a
# slow step shows in a CI log; the lines are printed once more, together, when the script ends.
# A failed step ends the script with its status.
step_summary=()

step() {
    local name="$1" start status=0 line
    shift
    start=$(date +%s)
    echo "== step $name: started at $(date +%T)"
    # In a subshell of its own with errexit on, so a failing command inside a function ends the
    # step (errexit is ignored in anything run as part of `||`).
    set +e
    (
        set -e
        "$@"
    )
    status=$?
    set -e
    line="== step $name: $(($(date +%s) - start)) s"
    [ "$status" -eq 0 ] || line+=", FAILED with status $status"
    echo "$line"
    step_summary+=("$line")
    [ "$status" -eq 0 ] || exit "$status"
}

step_report() {
    [ ${#step_summary[@]} -gt 0 ] || return 0
    echo "== steps (total $SECONDS s):"
    printf '%s\n' "${step_summary[@]}"
}
trap step_report EXIT

# The test run's build trees compile each target as a few large sources (unity builds): the
# headers are parsed once per batch instead of once per source. One determinism tree stays
# without them and without precompiled headers, so a source that forgets an include still fails.
unity_build=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16)

# share_game_data <from> <to>: links every entry of the built game folder <from> but its
# executable into the game folder <to>, so an extra build tree uses the main tree's archives,
# levels and sounds instead of packing its own.
share_game_data() {
    local from to entry
    from=$(cd "$1" && pwd)
    to="$2"
    mkdir -p "$to"
    for entry in "$from"/* "$from"/.[!.]*; do
        [ -e "$entry" ] || continue
        [ "$(basename "$entry")" = vrik2 ] && continue
        # A tree that packed its own data before keeps it.
        [ -e "$to/$(basename "$entry")" ] && [ ! -L "$to/$(basename "$entry")" ] && continue
        ln -sfn "$entry" "$to/$(basename "$entry")"
    done
}
