/*
 * Checks how a summary line becomes a fixed-width row: which parts are taken as fields, at which
 * columns they land, and how the heading lines up over them. It also checks what text each field
 * keeps and which lines count as marker lines. Rows are compared against expectedRow, which
 * rebuilds a row from spaces and placed texts.
 */
#include "log/row/summary_row.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace veltrace {
namespace {

using Placed = std::vector<std::pair<std::size_t, std::string_view>>;

// A row of spaces with the given texts written at their columns, in order.
std::string expectedRow(const Placed& placed) {
    // Texts are written in list order and clipped at kRowWidth, so a later text overwrites the
    // tail of a longer earlier one. VERYLONGSENDER plus two spaces spans columns 18 to 33, and "64
    // " then covers 28 to 30, leaving its R at 31 before P lands at 32.
    std::string row(kRowWidth, ' ');
    for (const auto& [column, text] : placed) {
        row.replace(column, std::min(text.size(), kRowWidth - column),
                    text.substr(0, kRowWidth - column));
    }
    return row;
}

struct RowCase {
    const char* what;
    std::string_view summaryLine;
    Placed placed;
};

TEST(SummaryRow, FieldsLandInTheirColumns) {
    const std::string longField(30, 'X');
    // Eleven fields that run past the row: the 30-character field at column 109 is clipped by
    // expectedRow at kRowWidth. The trailing x has no double space after it, so it is never taken.
    const std::string longLine = " T  NT  64  1  2  A  B  C  D  E  F  G  " + longField + "  x";
    // As the cases show, the first character is dropped and a field is taken only when a double
    // space follows it. So the text after the last double space never shows, and a line without
    // any double space gives a row of spaces only.
    const RowCase cases[] = {
        {"empty line", "", {}},
        {"no double space", "12:00:01.123 NT 64 LAPD", {}},
        {"the trim takes the trailing spaces, so the last field never shows",
         " 12:00:01.123  NT  64  3  45  LAPD  I  Q.931  SETUP  ",
         {{0, "12:00:01.123  "},
          {18, "NT  "},
          {28, "64  "},
          {32, "LAPD  "},
          {43, "I  "},
          {54, "Q.931  "}}},
        {"the first character is never shown",
         "#12:00  NT  64  3  45  LAPD  I  Q.931  SETUP  0042",
         {{0, "12:00  "},
          {18, "NT  "},
          {28, "64  "},
          {32, "LAPD  "},
          {43, "I  "},
          {54, "Q.931  "},
          {65, "SETUP  "}}},
        {"leading double space leaves the time blank",
         "  NT  64  1  2  LAPD  I  x",
         {{0, " "}, {18, "NT  "}, {28, "64  "}, {32, "LAPD  "}, {43, "I  "}}},
        {"double space at From and TEI: neither taken, nothing cut",
         " T       NT  64  1  2  P  x",
         {{0, "T  "}, {32, "NT  "}, {43, "64  "}, {54, "1  "}, {65, "2  "}, {76, "P  "}}},
        {"a strip takes exactly three of four spaces",
         " T  NT  64  1  2  LAPD      I  x",
         {{0, "T  "}, {18, "NT  "}, {28, "64  "}, {32, "LAPD  "}, {43, " I  "}}},
        {"an empty field moves the next one a column on",
         " T  NT  64  1  2  LAPD       I  x",
         {{0, "T  "}, {18, "NT  "}, {28, "64  "}, {32, "LAPD  "}, {43, " "}, {54, "I  "}}},
        {"two numbers after TEI are dropped, a third becomes 2.Protocol",
         " T  NT  64  1  2  3  LAPD  x",
         {{0, "T  "}, {18, "NT  "}, {28, "64  "}, {32, "3  "}, {43, "LAPD  "}}},
        {"a TEI that is no number is not taken",
         " T  NT  X  1  LAPD  x",
         {{0, "T  "}, {18, "NT  "}, {32, "X  "}, {43, "1  "}, {54, "LAPD  "}}},
        {"an over-long field runs on until the next field overwrites it",
         " T  VERYLONGSENDER  64  1  2  P  x",
         {{0, "T  "}, {18, "VERYLONGSENDER  "}, {28, "64 "}, {32, "P  "}}},
        {"characters past column 130 are dropped",
         longLine,
         {{0, "T  "},
          {18, "NT  "},
          {28, "64  "},
          {32, "A  "},
          {43, "B  "},
          {54, "C  "},
          {65, "D  "},
          {76, "E  "},
          {87, "F  "},
          {98, "G  "},
          {109, longField}}},
    };
    // Every row must keep the full width, whatever the length of its line.
    for (const RowCase& c : cases) {
        const std::string row = summaryRowText(c.summaryLine);
        EXPECT_EQ(row.size(), kRowWidth) << c.what;
        EXPECT_EQ(row, expectedRow(c.placed)) << c.what;
    }
}

TEST(SummaryRow, HeadingWordsStandOverTheFieldColumns) {
    // Time and From stand one column right of their field columns 0 and 18; every other word
    // starts exactly at its field's column.
    ASSERT_EQ(kColumnHeading.size(), 118u);
    const std::pair<std::size_t, std::string_view> words[] = {
        {1, "Time"},       {19, "From"},       {28, "TEI"},        {32, "2.Protocol"},
        {43, "2.Message"}, {54, "3.Protocol"}, {65, "3.Message"},  {76, "4.Protocol"},
        {87, "4.Message"}, {98, "5.Protocol"}, {109, "5.Message"},
    };
    for (const auto& [column, word] : words) {
        EXPECT_EQ(kColumnHeading.substr(column, word.size()), word);
    }
}

// The fields as taken, before the row is built: an over-long field keeps its whole text although
// the next field overwrites its tail in the row, and a field not taken stays empty.
TEST(SummaryRow, FieldsKeepTheTextTheyWereTakenWith) {
    const std::string_view line =
        " 12:04:31.091  TE  ab  LAPD  I  Q.931  RELEASE COMPLETE  X.1  Y  ";
    SummaryFields fields;
    takeSummaryFields(line, fields);
    // Because the TEI ab is no number it stays empty and every later field moves one on: ab
    // becomes 2.Protocol and LAPD becomes 2.Message.
    const std::pair<RowField, std::string_view> taken[] = {
        {RowField::Time, "12:04:31.091  "},
        {RowField::From, "TE "},
        {RowField::Tei, ""},  // not a number: not taken, and "ab" becomes 2.Protocol
        {RowField::Protocol2, "ab "},
        {RowField::Message2, "LAPD "},
        {RowField::Protocol3, "I "},
        {RowField::Message3, "Q.931 "},
        {RowField::Protocol4, "RELEASE COMPLETE "},
        {RowField::Message4, "X.1 "},
        {RowField::Protocol5, ""},  // the trim took the spaces after the last field
        {RowField::Message5, ""},
    };
    for (const auto& [field, text] : taken) {
        EXPECT_EQ(fields[field], text) << rowField(field).heading;
    }
    const std::string row = summaryRowText(line);
    const RowFieldLayout& protocol4 = rowField(RowField::Protocol4);
    // The next field's X.1 overwrites RELEASE COMPLETE from its twelfth character, so the width
    // plus four characters read RELEASE COM, then X.1 and a space.
    EXPECT_EQ(row.substr(protocol4.column, protocol4.width + 4), "RELEASE COMX.1 ");
}

TEST(MarkerLine, NeedsSixCharactersWithBitmAtTwoToFive) {
    // A marker needs upper-case BITM at zero-based positions 1 to 4 and at least one character
    // after it. xBITM is too short, and BITMxx has BITM one position early.
    const std::pair<std::string_view, bool> cases[] = {
        {"=BITM=", true},          {"xBITM", false}, {"BITMxx", false}, {"=bitm=", false},
        {"=BITMxxxxxxxxxx", true}, {"", false},      {"=BIT M", false},
    };
    for (const auto& [line, marks] : cases) {
        EXPECT_EQ(isMarkerLine(line), marks) << line;
    }
}

}  // namespace
}  // namespace veltrace
