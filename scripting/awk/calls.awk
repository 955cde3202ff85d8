# Call set-ups: every Q.931 SETUP with its sender, TEI, call reference and the calling and
# called numbers.
#
# Output, one line per SETUP, beginning with the message's time:
#   12:03:44.125  TE  TEI 64  call 1  from 4711  to 0301234567

BEGIN {
    RS = "\r?\n"          # the tester writes CR LF line ends
    marker = -10
}

# A message begins with its marker line; its summary line follows two lines below.
substr($0, 2, 4) == "BITM" {
    report()
    marker = NR
    next
}

NR == marker + 2 {
    split(substr($0, 2), field, /  +/)
    inSetup = ($0 ~ /  Q\.931  SETUP( |$)/)
    time = field[1]; sender = field[2]; tei = field[3]
    callRef = "-"; calling = "-"; called = "-"; element = ""
    next
}

!inSetup { next }

# Headers of information elements tell which number the next "Digits" line belongs to.
/Calling party number \(RL\)/ { element = "calling"; next }
/Called party number \(RL\)/  { element = "called";  next }
/\(RL\)/                      { element = "";        next }

/^  CallRef \|/ && match($0, /value [0-9]+/) {
    callRef = substr($0, RSTART + 6, RLENGTH - 6)
    next
}

/^  Digits  \|/ {
    digits = substr($0, 13)
    sub(/ .*/, "", digits)
    if (element == "calling") calling = digits
    if (element == "called")  called = digits
}

END { report() }

function report() {
    if (inSetup)
        printf "%s  %s  TEI %s  call %s  from %s  to %s\n", time, sender, tei, callRef, calling, called
    inSetup = 0
}
