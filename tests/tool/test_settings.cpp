// ACCOUNT_DB as a clerk or a script mistypes it, and commands run on a database
// that is not there: the tool says what is wrong, prints no password, and
// leaves no file or folder behind.
#include "tooltest.h"

#include <QDirIterator>

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_db = std::make_unique<ToolDatabase>(); }
    void cleanup() { m_db.reset(); }

    void mistypedServerSettingsAreRefusedWithoutThePassword_data();
    void mistypedServerSettingsAreRefusedWithoutThePassword();
    void settingsWithoutALastingFileAreRefused_data();
    void settingsWithoutALastingFileAreRefused();
    void theHomeFolderIsExpanded();
    void commandsOnAMissingFileLeaveNoFile_data();
    void commandsOnAMissingFileLeaveNoFile();

private:
    // Runs the tool in a folder of its own; returns the run and what the folder
    // holds afterwards.
    ToolRun toolIn(const QString &folder, const QStringList &arguments, const QString &setting,
                   const QString &home = QString())
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ACCOUNT_DB"), setting);
        if (!home.isEmpty())
            environment.insert(QStringLiteral("HOME"), home);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder);
        process.start(QStringLiteral(JEONPYO_DB_TOOL), arguments);
        if (!process.waitForFinished(120000))
            qFatal("the database tool did not finish");
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    static QStringList contents(const QString &folder)
    {
        QStringList found;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }

    std::unique_ptr<ToolDatabase> m_db;
};

void TestSettings::mistypedServerSettingsAreRefusedWithoutThePassword_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("a scheme in capitals is still a server, for init")
        << "PostgreSQL://clerk:Sesame4711@127.0.0.1:1/account" << QStringList{"init"};
    QTest::newRow("a scheme in capitals is still a server, for pdf")
        << "POSTGRES://clerk:Sesame4711@127.0.0.1:1/account" << QStringList{"pdf", "2001-05-30-00000001", "out.pdf"};
    QTest::newRow("a leading blank before the URI, for init")
        << " postgresql://clerk:Sesame4711@127.0.0.1:1/account" << QStringList{"init"};
    QTest::newRow("a slash missing after the scheme, for init")
        << "postgresql:/clerk:Sesame4711@127.0.0.1:1/account" << QStringList{"init"};
    QTest::newRow("a slash missing after the scheme, for pdf")
        << "postgresql:/clerk:Sesame4711@127.0.0.1:1/account" << QStringList{"pdf", "2001-05-30-00000001", "out.pdf"};
    QTest::newRow("a scheme of another engine, for status")
        << "mysql://clerk:Sesame4711@127.0.0.1:1/account" << QStringList{"status"};
    QTest::newRow("the password given as an option, for status")
        << "postgresql://clerk@127.0.0.1:1/account?password=Sesame4711" << QStringList{"status"};
}

void TestSettings::mistypedServerSettingsAreRefusedWithoutThePassword()
{
    QFETCH(QString, setting);
    QFETCH(QStringList, arguments);
    const QString folder = m_db->path(QStringLiteral("work"));
    QDir().mkpath(folder);
    const ToolRun run = toolIn(folder, arguments, setting);
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(!(run.out + run.err).contains(QStringLiteral("Sesame4711")), qPrintable(run.out + run.err));
    QVERIFY2(run.err.contains(QStringLiteral("clerk")), qPrintable(run.err)); // the setting is named, masked
    // No SQLite file or folder named after the URI (and its password).
    QCOMPARE(contents(folder), QStringList{});
}

void TestSettings::settingsWithoutALastingFileAreRefused_data()
{
    QTest::addColumn<QString>("setting");
    QTest::newRow("sqlite: with no file name") << "sqlite:";
    QTest::newRow("a database in memory") << ":memory:";
    QTest::newRow("a database in memory after sqlite:") << "sqlite::memory:";
}

void TestSettings::settingsWithoutALastingFileAreRefused()
{
    QFETCH(QString, setting);
    const QString folder = m_db->path(QStringLiteral("work"));
    QDir().mkpath(folder);
    const ToolRun run = toolIn(folder, {QStringLiteral("init")}, setting);
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(!run.out.contains(QStringLiteral("만들었습니다")), qPrintable(run.out));
    QVERIFY2(run.err.contains(QStringLiteral("ACCOUNT_DB")), qPrintable(run.err));
    QCOMPARE(contents(folder), QStringList{});
}

void TestSettings::theHomeFolderIsExpanded()
{
    const QString home = m_db->path(QStringLiteral("home"));
    const QString work = m_db->path(QStringLiteral("work"));
    QDir().mkpath(home);
    QDir().mkpath(work);
    const ToolRun run = toolIn(work, {QStringLiteral("init")}, QStringLiteral("~/books.db"), home);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(home + QStringLiteral("/books.db")), qPrintable(run.out));
    QVERIFY(QFileInfo::exists(home + QStringLiteral("/books.db")));
    QCOMPARE(contents(work), QStringList{});
}

void TestSettings::commandsOnAMissingFileLeaveNoFile_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("pdf") << QStringList{"pdf", "2001-05-30-00000001", "out.pdf"};
    QTest::newRow("import") << QStringList{"import", "Sale_Table", "in.csv"};
    QTest::newRow("demo") << QStringList{"demo"};
}

void TestSettings::commandsOnAMissingFileLeaveNoFile()
{
    QFETCH(QStringList, arguments);
    m_db->write(QStringLiteral("in.csv"), "Sale_Code,Sale_Name\nC1,A\n");
    const ToolRun run = toolIn(m_db->path(QString()), arguments, m_db->file());
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(run.err.contains(QStringLiteral("jeonpyo-db init")), qPrintable(run.err));
    QVERIFY2(!QFileInfo::exists(m_db->file()), "a command other than init made the database file");
    QVERIFY(!QFileInfo::exists(m_db->path(QStringLiteral("out.pdf"))));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
