# Messages per protocol: how often each message of the highest protocol layer occurs.
#
# Output, one line per protocol and message in the order of their first appearance, beginning
# with the time of the first such message:
#   12:03:44.125  Q.931  SETUP  3 messages

BEGIN {
    RS = "\r?\n"          # the tester writes CR LF line ends
    marker = -10
}

substr($0, 2, 4) == "BITM" { marker = NR; next }

# The summary line: time, sender, TEI, two numbers, protocol and message pairs, a status, all
# separated by two or more spaces. Layer-1 events name no TEI: "L1" and the event stand there.
NR == marker + 2 {
    n = split(substr($0, 2), field, /  +/)
    if (field[3] == "L1") {
        kind = "L1  " field[4]
    } else if (n < 8) {
        kind = "(no protocol)"
    } else {
        last = 6 + 2 * int((n - 6) / 2) - 2   # the last complete pair before the status
        kind = field[last] "  " field[last + 1]
    }
    if (!(kind in count)) {
        order[++kinds] = kind
        first[kind] = field[1]
    }
    count[kind]++
}

END {
    for (i = 1; i <= kinds; i++) {
        kind = order[i]
        printf "%s  %s  %d message%s\n", first[kind], kind, count[kind], count[kind] == 1 ? "" : "s"
    }
}
