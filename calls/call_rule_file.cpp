/*
 * Reads and writes the user's call rules as JSON at one fixed path, turning the Qt path into a
 * file path for the shared file helpers.
 */
#include "calls/call_rule_file.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "common/file_io.h"
#include "common/replacing_file.h"
#include "gui/latin1.h"

QString callRulesPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/veltrace/call-rules.json";
}

veltrace::CallRules loadCallRules() {
    const QString path = callRulesPath();
    if (!QFileInfo::exists(path)) {
        return {};
    }
    const std::string file = veltrace::toFilePath(path);
    try {
        return veltrace::callRulesFromJson(veltrace::readWholeFile(file));
    } catch (const veltrace::InvalidCallRules& fault) {
        // The fault is thrown again with the file's path in front, so its message names the file.
        throw veltrace::InvalidCallRules(file + ": " + fault.what());
    }
}

void saveCallRules(const veltrace::CallRules& rules) {
    const QString path = callRulesPath();
    // mkpath makes the veltrace folder and any missing parent folders, which a first save needs.
    QDir().mkpath(QFileInfo(path).path());
    veltrace::ReplacingFile file(veltrace::toFilePath(path));
    file.write(veltrace::callRulesToJson(rules));
    // Until commit the old file stays as it was.
    file.commit();
}
