# Layer-2 trouble: frames the tester flagged (a "*" before the time), frame rejects (REJ,
# FRMR), receivers not ready (RNR), refused set-ups (DM) and frames with a bad checksum.
#
# Output, one line per frame, beginning with its time:
#   12:05:40.210  NT  TEI 64  I  N(S) err

BEGIN {
    RS = "\r?\n"          # the tester writes CR LF line ends
    marker = -10
}

substr($0, 2, 4) == "BITM" {
    report()
    marker = NR
    next
}

NR == marker + 2 {
    n = split(substr($0, 2), field, /  +/)
    time = field[1]; sender = field[2]; tei = field[3]
    frame = field[7]; status = field[n]
    reason = ""
    if (substr($0, 1, 1) == "*")  reason = status
    else if (frame == "REJ")      reason = "reject: frames sent again"
    else if (frame == "FRMR")     reason = "frame reject"
    else if (frame == "RNR")      reason = "receiver not ready"
    else if (frame == "DM")       reason = "disconnected mode"
    next
}

# The checksum line of the LAPD layer says whether the frame arrived intact.
/^  FCS     \|/ && !/\(=correct\)/ {
    reason = reason (reason == "" ? "" : ", ") "bad FCS"
}

END { report() }

function report() {
    if (reason != "")
        printf "%s  %s  TEI %s  %s  %s\n", time, sender, tei, frame, reason
    reason = ""
}
