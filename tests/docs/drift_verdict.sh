# The verdict the checks' drift tests share (sourced): a case runs its check over the scratch tree
# the test made for it, and passes when the check passes for the sound case (and only for it) or
# fails for every other, with the expected text in what it printed.
passed=0
failures=0

# judge <check script> <tree> <case> <expected text> <name of the case that must pass>
judge() {
    local check=$1 tree=$2 name=$3 expected=$4 sound=$5 status=0 output ok
    output=$(bash "$check" "$tree" 2>&1) || status=$?
    if [[ $name == "$sound" ]]; then
        ok=$((status == 0))
    else
        ok=$((status != 0))
    fi
    if ((ok)) && [[ "$output" == *"$expected"* ]]; then
        echo "ok: $name"
        passed=$((passed + 1))
    else
        echo "FAILED: $name (status $status, expected a line with: $expected)"
        sed 's/^/    /' <<<"$output"
        failures=$((failures + 1))
    fi
}

# finish <scratch tree>: the tree goes, the tally is printed, and any failed case fails the test.
finish() {
    rm -rf "$1"
    echo "$passed passed, $failures failed"
    ((failures == 0))
}
