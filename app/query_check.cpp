#include "app/query_check.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTextCharFormat>

#include "gui/latin1.h"
#include "log/search/query.h"

bool QueryCheck::update(bool isQuery, const std::vector<std::string_view>& termNames) {
    QString error;
    int offset = -1;
    if (isQuery && !field_->text().isEmpty()) {
        try {
            veltrace::parseQuery(veltrace::searchTextToLatin1(field_->text()), termNames);
        } catch (const veltrace::InvalidQuery& fault) {
            error = QString::fromStdString(fault.what());
            offset = static_cast<int>(fault.offset());
        } catch (const veltrace::Error& fault) {
            error = QString::fromStdString(fault.what());
        }
    }
    markFrom(offset);
    const bool changed = error != error_;
    error_ = error;
    return changed;
}

void QueryCheck::markFrom(int offset) {
    // A line edit shows formats only as those of text being composed; given with no such text
    // they stand on the text itself, placed from the cursor, until the next are given.
    if (offset < 0 && markedFrom_ < 0) {
        return;  // nothing marked to take back: text being composed is left alone
    }
    QList<QInputMethodEvent::Attribute> formats;
    const int length = static_cast<int>(field_->text().size());
    markedFrom_ = offset < 0 ? -1 : std::min(offset, std::max(length - 1, 0));
    if (markedFrom_ >= 0) {
        QTextCharFormat faulty;
        faulty.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        faulty.setUnderlineColor(Qt::red);
        faulty.setForeground(QColor(0xb0, 0x00, 0x00));
        formats << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat,
                                                markedFrom_ - field_->cursorPosition(),
                                                std::max(length - markedFrom_, 1), faulty);
    }
    QInputMethodEvent event(QString(), formats);
    QCoreApplication::sendEvent(field_, &event);
}
