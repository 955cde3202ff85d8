# Calls and how they ended: for every call reference, when it was connected, how long it was
# connected and the cause of its clearing, shown at the DISCONNECT that ended it.
#
# Output, one line per cleared call, beginning with the time of the DISCONNECT:
#   12:04:31.006  call 1  connected 12:03:51.402  for 39.604 s  cause 16 (=normal call clearing)
#   12:08:16.121  call 2  never connected  cause 17 (=user busy)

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
    time = field[1]
    message = ""
    for (i = 6; i + 1 < n; i += 2)
        if (field[i] == "Q.931")
            message = field[i + 1]
    callRef = ""; cause = "-"
    next
}

message == "" { next }

/^  CallRef \|/ && match($0, /value [0-9]+/) {
    callRef = substr($0, RSTART + 6, RLENGTH - 6)
    if (message == "CONNECT")
        connected[callRef] = time
    next
}

message == "DISCONNECT" && match($0, /cause [0-9]+.*/) {
    cause = substr($0, RSTART, RLENGTH)
}

END { report() }

function seconds(clock,    part) {
    split(clock, part, ":")
    return part[1] * 3600 + part[2] * 60 + part[3]
}

function report() {
    if (message == "DISCONNECT" && callRef != "") {
        if (callRef in connected)
            printf "%s  call %s  connected %s  for %.3f s  %s\n", time, callRef,
                   connected[callRef], seconds(time) - seconds(connected[callRef]), cause
        else
            printf "%s  call %s  never connected  %s\n", time, callRef, cause
        delete connected[callRef]
    }
    message = ""
}
