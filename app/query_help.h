/*
 * Holds the title and the text of the query-language help as compile-time strings. Being inline
 * constexpr arrays, they have one definition however many files include this header.
 */
#pragma once

// What the filter bar's "?" shows: the query language in one page, with examples.
inline constexpr char kQueryHelpTitle[] = "Query language";
// The adjacent literals join into one array: each "\n" ends a shown line, two blanks indent the
// terms, six their explanations, and the last line has no line end.
inline constexpr char kQueryHelpText[] =
    "A query asks about whole messages. Its terms:\n"
    "  word   \"a phrase\"   /regular expression/\n"
    "      some line of the message's text contains it\n"
    "  from:TE   tei:64   m3:SETUP   p2:LAPD   m3:\"RELEASE COMPLETE\"   m3:CONN*\n"
    "      a field of the message's row equals the value (a final * takes a prefix);\n"
    "      fields: from tei p2 m2 p3 m3 p4 m4 p5 m5, proto (any pN), msg (any mN)\n"
    "  time:12:03   time:12:03..12:05   time:23:59..00:01   time:2/00:01..\n"
    "      the message's time lies in the span named (12:03 is a whole minute),\n"
    "      or in the range; times run on over midnight in the log's own order\n"
    "      (a time more than 12 hours earlier than the one before is the next\n"
    "      day); 2/ names the log's second day; untimed messages lie in none\n"
    "  #5   #10..20\n"
    "      the messages with these numbers\n"
    "\n"
    "Terms side by side must all hold (AND); OR gives alternatives;\n"
    "NOT or a - before a term or a ( leaves out what matches; ( ) group.\n"
    "Without Match case, case is ignored.\n"
    "\n"
    "Examples:\n"
    "  msg:DISCONNECT \"cause 16\"\n"
    "  tei:64 time:12:03..12:05 -msg:RR\n"
    "  m3:\"RELEASE COMPLETE\" OR m3:RELEASE\n"
    "  \"value 5, flag 1\"\n"
    "  from:TE (msg:SETUP OR msg:CONNECT) -/^ *Digits/";
