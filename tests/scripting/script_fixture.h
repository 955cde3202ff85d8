#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A program folder of its own for each test, with an empty script folder below it.
class ProgramFolder {
public:
    ProgramFolder() { QDir(folder_.path()).mkpath("awk/help"); }

    // Ends with "/", as the program passes it.
    QString path() const { return folder_.path() + "/"; }
    QString scriptFolder() const { return folder_.path() + "/awk"; }

    void addScript(const QString& name, const QByteArray& text) const {
        write(scriptFolder() + "/" + name, text);
    }

    // A new file, as a script run writes one: a result window may still show the old one.
    static void write(const QString& path, const QByteArray& bytes) {
        QFile::remove(path);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    }

    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir folder_;
};

// A small log of four messages, two of them at the same time, with CR LF line ends.
inline QByteArray smallLog() {
    const char* const lines[] = {
        "K1205 ASCII log, long format",
        "=BITM=== Record 000001 ===",
        "",
        " 10:00:00.100  TE  0  0  4  LAPD  SABME  ",
        "   LAPD  (=Layer 2)",
        "=BITM=== Record 000002 ===",
        "",
        " 10:00:00.250  NT  0  0  4  LAPD  UA  ",
        "   LAPD  (=Layer 2)",
        "=BITM=== Record 000003 ===",
        "",
        " 10:00:01.000  TE  64  0  30  LAPD  I  Q.931  SETUP  ",
        "   Q.931  (=Layer 3)",
        "=BITM=== Record 000004 ===",
        "",
        " 10:00:01.000  NT  64  0  8  LAPD  RR  ",
        "   LAPD  (=Layer 2)",
    };
    QByteArray text;
    for (const char* line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// Prints each message's time and sender, the way the shipped scripts begin their lines.
inline const char kTimesScript[] =
    "BEGIN { RS = \"\\r?\\n\" }\n"
    "substr($0, 2, 4) == \"BITM\" { getline; getline; print $1, $2 }\n";
