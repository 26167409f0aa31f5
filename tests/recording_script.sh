#!/bin/sh
# Stands in for the booking script in the bridge's tests. Each run appends to $RECORD_FILE the
# number of its arguments on a line, then every argument ended by a NUL byte.
# FAIL_AT_RUN=n makes run n fail the way FAIL_HOW says: "exit" (status 3), "signal" (killed),
# "chatty" (a megabyte of error output, then status 1) or "hang" (waits a minute, as a script
# does whose Saldora never answers, unless it is ended before).
count_file="$RECORD_FILE.runs"
run=$(( $(cat "$count_file" 2>/dev/null || echo 0) + 1 ))
echo "$run" > "$count_file"

if [ "$run" = "${FAIL_AT_RUN:-}" ]; then
    case "${FAIL_HOW:-exit}" in
    signal) kill -KILL $$ ;;
    chatty) head -c 1000000 /dev/zero | tr '\0' 'x' >&2; printf '\nSaldora ist beschäftigt\n' >&2; exit 1 ;;
    hang) trap 'kill $! 2>/dev/null; exit 143' TERM; sleep 60 & wait $!; exit 3 ;;
    *) echo "Saldora antwortet nicht" >&2; exit 3 ;;
    esac
fi
{ printf '%s\n' "$#"; printf '%s\0' "$@"; } >> "$RECORD_FILE"
