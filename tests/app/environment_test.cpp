// The XDG folders taken from the environment, as the XDG rules read them.
#include <QtTest>

#include "app/environment.h"

class EnvironmentTest : public QObject {
    Q_OBJECT
private slots:
    void relativeXdgFoldersAreIgnored_data();
    void relativeXdgFoldersAreIgnored();
};

// Each row sets one variable and names what must remain after ignoreRelativeXdgFolders, with an
// empty kept meaning the variable is unset. For example, "/usr/share:share:/opt/s:" keeps
// "/usr/share:/opt/s": the relative entry and the empty last entry go. A list with no absolute
// entry, such as "etc:xdg", is dropped as a whole.
void EnvironmentTest::relativeXdgFoldersAreIgnored_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("kept");  // empty: the variable is dropped
    QTest::newRow("relative data home")
        << QByteArray("XDG_DATA_HOME") << QByteArray("data/x") << QByteArray();
    QTest::newRow("dot config home")
        << QByteArray("XDG_CONFIG_HOME") << QByteArray("./cfg") << QByteArray();
    QTest::newRow("absolute data home")
        << QByteArray("XDG_DATA_HOME") << QByteArray("/srv/d") << QByteArray("/srv/d");
    QTest::newRow("relative entries of a list")
        << QByteArray("XDG_DATA_DIRS") << QByteArray("/usr/share:share:/opt/s:")
        << QByteArray("/usr/share:/opt/s");
    QTest::newRow("list of relative entries only")
        << QByteArray("XDG_CONFIG_DIRS") << QByteArray("etc:xdg") << QByteArray();
}

void EnvironmentTest::relativeXdgFoldersAreIgnored() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, kept);
    qputenv(name.constData(), value);
    ignoreRelativeXdgFolders();
    // The variable must be set exactly when kept is non-empty, so a dropped variable cannot pass
    // by being left set to an empty value.
    QCOMPARE(qEnvironmentVariableIsSet(name.constData()), !kept.isEmpty());
    QCOMPARE(qgetenv(name.constData()), kept);
    // Unsetting after each row keeps one row's variable from reaching the next row or the rest of
    // the process.
    qunsetenv(name.constData());
}

QTEST_MAIN(EnvironmentTest)
#include "environment_test.moc"
