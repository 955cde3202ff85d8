# The messages of one TEI: every message whose summary names the TEI below, with its sender
# and protocol layers. Change the number to follow another terminal.
#
# Output, one line per message, beginning with its time:
#   12:03:44.125  TE  LAPD I  Q.931 SETUP  ok

BEGIN {
    wantedTei = 64
    RS = "\r?\n"          # the tester writes CR LF line ends
    marker = -10
}

substr($0, 2, 4) == "BITM" { marker = NR; next }

NR == marker + 2 {
    n = split(substr($0, 2), field, /  +/)
    if (field[3] != wantedTei)
        next
    line = field[1] "  " field[2]
    for (i = 6; i + 1 < n; i += 2)
        line = line "  " field[i] " " field[i + 1]
    print line "  " field[n]
}
