#pragma once

#include <QColor>
#include <QString>
#include <string_view>
#include <vector>

class QLineEdit;

// The grounds of a field that holds a query: while it is not valid, and while it is.
inline const QColor kInvalidQueryGround(0xff, 0xc8, 0xc8);
inline const QColor kValidQueryGround(0xd4, 0xf5, 0xd0);

// Checks the query a text field shows as it is typed, and marks the text from the offset of
// its fault on, underlined in red, so that the fault is seen where it is.
class QueryCheck {
public:
    explicit QueryCheck(QLineEdit* field) : field_(field) {}

    // Checks the field's text as a query with the window's own terms (such as "marked"), or,
    // when the field holds no query or nothing, finds no fault. Returns whether the fault
    // changed.
    bool update(bool isQuery, const std::vector<std::string_view>& termNames);
    // The fault of the query shown ("Invalid query: ... at offset N"), empty when there is none.
    const QString& error() const { return error_; }
    // Where the text is marked as faulty from, or -1 when it is not.
    int markedFrom() const { return markedFrom_; }

private:
    void markFrom(int offset);

    QLineEdit* field_;
    QString error_;
    int markedFrom_ = -1;
};
