// The database tool's commands as a script sees them: exit codes, what each says,
// and what the database holds afterwards.
#include "tooltest.h"

#include "store/schema.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>

class TestCommands : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_db = std::make_unique<ToolDatabase>(); }
    void cleanup() { m_db.reset(); }

    void statusTellsWhetherTheTablesExist_data();
    void statusTellsWhetherTheTablesExist();
    void initCreatesTheTablesOnceAndThenLeavesThemAlone();
    void initAddsTheTrigramIndexesAStoreLacks();
    void statusListsMalformedVoucherNumbers();
    void demoFillsEveryCodeTable_data();
    void demoFillsEveryCodeTable();
    void demoRefusesWhenCodeTablesHoldRows_data();
    void demoRefusesWhenCodeTablesHoldRows();
    void demoNeedsTheTables();
    void badCallsAreUsageErrors_data();
    void badCallsAreUsageErrors();
    void helpNamesEveryCommandAndExitCode();
    void noPasswordIsEverPrinted_data();
    void noPasswordIsEverPrinted();

private:
    std::unique_ptr<ToolDatabase> m_db;
};

void TestCommands::statusTellsWhetherTheTablesExist_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    QTest::newRow("a database file that does not exist yet has no tables") << QStringList{} << 1 << "파일이 없습니다";
    QTest::newRow("an empty database file has no tables") << QStringList{"empty"} << 1 << "테이블이 없습니다";
    QTest::newRow("after init the tables exist") << QStringList{"init"} << 0 << "테이블이 있습니다";
}

void TestCommands::statusTellsWhetherTheTablesExist()
{
    QFETCH(QStringList, before);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    if (before.contains(QLatin1String("empty")))
        m_db->write(QStringLiteral("account.db"), {});
    if (before.contains(QLatin1String("init")))
        QCOMPARE(m_db->tool({QStringLiteral("init")}).exitCode, 0);
    const ToolRun run = m_db->tool({QStringLiteral("status")});
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.out.contains(says), qPrintable(run.out));
    if (before.isEmpty())
        QVERIFY2(!QFileInfo::exists(m_db->file()), "status must not create the database file");
}

void TestCommands::initCreatesTheTablesOnceAndThenLeavesThemAlone()
{
    const ToolRun first = m_db->tool({QStringLiteral("init")});
    QCOMPARE(first.exitCode, 0);
    QVERIFY2(first.out.contains(QStringLiteral("만들었습니다")), qPrintable(first.out));
    QCOMPARE(m_db->tool({QStringLiteral("demo")}).exitCode, 0);
    const int branches = m_db->rows(QStringLiteral("Kubun_Table"));

    const ToolRun second = m_db->tool({QStringLiteral("init")});
    QCOMPARE(second.exitCode, 0);
    QVERIFY2(second.out.contains(QStringLiteral("아무것도 바꾸지 않았습니다")), qPrintable(second.out));
    QCOMPARE(m_db->rows(QStringLiteral("Kubun_Table")), branches);
    QCOMPARE(m_db->tool({QStringLiteral("status")}).exitCode, 0);
}

// A store made before the trigram indexes, its names written without them.
void TestCommands::initAddsTheTrigramIndexesAStoreLacks()
{
    QCOMPARE(m_db->tool({QStringLiteral("init")}).exitCode, 0);
    {
        QSqlQuery query(m_db->open());
        for (const store::SearchedName &name : store::searchedNames()) {
            for (const char *trigger : {"_Insert", "_Delete", "_Update"})
                QVERIFY(query.exec(QStringLiteral("DROP TRIGGER %1%2").arg(name.trigrams, QLatin1String(trigger))));
            QVERIFY2(query.exec(QStringLiteral("DROP TABLE %1").arg(name.trigrams)), qPrintable(name.trigrams));
        }
    }
    QCOMPARE(m_db->tool({QStringLiteral("demo")}).exitCode, 0);

    const ToolRun run = m_db->tool({QStringLiteral("init")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(QStringLiteral("이름 찾기 색인을 더했습니다")), qPrintable(run.out));
    QVERIFY2(!run.out.contains(QStringLiteral("아무것도 바꾸지 않았습니다")), qPrintable(run.out));
    QSqlQuery query(m_db->open());
    // The names the demo wrote are in the index.
    QVERIFY(query.exec(QStringLiteral("select count(*) from Sale_Table_Trigram where Sale_Table_Trigram match "
                                      "'\"' || (select substr(Sale_Name, 1, 3) from Sale_Table limit 1) || '\"'")));
    QVERIFY(query.next());
    QVERIFY2(query.value(0).toInt() > 0, qPrintable(query.value(0).toString()));
    query.finish();
    QVERIFY2(m_db->tool({QStringLiteral("init")}).out.contains(QStringLiteral("아무것도 바꾸지 않았습니다")),
             "a second init has nothing to add");
}

void TestCommands::statusListsMalformedVoucherNumbers()
{
    QCOMPARE(m_db->tool({QStringLiteral("init")}).exitCode, 0);
    QSqlQuery insert(m_db->open());
    QVERIFY(insert.prepare(QStringLiteral("insert into Account_Jen_AA (Serial_Jen, Serial_Bun, Serial_CrDr, Date_Day) "
                                          "values (?, '01', '01', '2001-05-30')")));
    for (const char *number : {"2001-05-30-00000001", "2001-05-30-0000000X", "2001-05-30-123456789"}) {
        insert.addBindValue(QString::fromLatin1(number));
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    }
    const ToolRun run = m_db->tool({QStringLiteral("status")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(QStringLiteral("형식이 맞지 않는 전표번호가 2개 있습니다")), qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral("2001-05-30  '2001-05-30-0000000X'")), qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral("2001-05-30  '2001-05-30-123456789'")), qPrintable(run.out));
    QVERIFY2(!run.out.contains(QStringLiteral("00000001")), qPrintable(run.out));
}

void TestCommands::demoFillsEveryCodeTable_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("atLeast");
    QTest::newRow("head office and branches") << "Kubun_Table" << 3;
    QTest::newRow("a chart of accounts") << "test_ac_code" << 40;
    QTest::newRow("customers") << "Sale_Table" << 5;
    QTest::newRow("banks") << "Bank_Table" << 3;
    QTest::newRow("employees") << "Sawon_Table" << 5;
    QTest::newRow("departments") << "Buser_Table" << 5;
    QTest::newRow("projects") << "Project_Table" << 3;
    QTest::newRow("management items") << "Item_Table" << 5;
}

void TestCommands::demoFillsEveryCodeTable()
{
    QFETCH(QString, table);
    QFETCH(int, atLeast);
    QCOMPARE(m_db->tool({QStringLiteral("init")}).exitCode, 0);
    const ToolRun run = m_db->tool({QStringLiteral("demo")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(m_db->rows(table) >= atLeast, qPrintable(QString::number(m_db->rows(table))));
    QVERIFY2(run.out.contains(table), qPrintable(run.out));
}

void TestCommands::demoRefusesWhenCodeTablesHoldRows_data()
{
    QTest::addColumn<QString>("filledBy");
    QTest::newRow("a second demo is refused") << "demo";
    QTest::newRow("demo after an import is refused") << "import";
}

void TestCommands::demoRefusesWhenCodeTablesHoldRows()
{
    QFETCH(QString, filledBy);
    QCOMPARE(m_db->tool({QStringLiteral("init")}).exitCode, 0);
    if (filledBy == QLatin1String("demo")) {
        QCOMPARE(m_db->tool({QStringLiteral("demo")}).exitCode, 0);
    } else {
        const QString csv = m_db->write(QStringLiteral("items.csv"), "Item_Code,Item_Name\nX1,something\n");
        QCOMPARE(m_db->tool({QStringLiteral("import"), QStringLiteral("Item_Table"), csv}).exitCode, 0);
    }
    const int accounts = m_db->rows(QStringLiteral("test_ac_code"));
    const int items = m_db->rows(QStringLiteral("Item_Table"));

    const ToolRun again = m_db->tool({QStringLiteral("demo")});
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.contains(QStringLiteral("이미 자료가 있어")) && again.err.contains(QStringLiteral("Item_Table")),
             qPrintable(again.err));
    QCOMPARE(m_db->rows(QStringLiteral("test_ac_code")), accounts);
    QCOMPARE(m_db->rows(QStringLiteral("Item_Table")), items);
}

void TestCommands::demoNeedsTheTables()
{
    const ToolRun run = m_db->tool({QStringLiteral("demo")});
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(run.err.contains(QStringLiteral("jeonpyo-db init")), qPrintable(run.err));
}

void TestCommands::badCallsAreUsageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no command at all") << QStringList{};
    QTest::newRow("a command that does not exist") << QStringList{"drop"};
    QTest::newRow("init with an argument") << QStringList{"init", "now"};
    QTest::newRow("import without a file") << QStringList{"import", "Sale_Table"};
    QTest::newRow("import into a table that is not a code table") << QStringList{"import", "Account_Jen_AA", "x.csv"};
}

void TestCommands::badCallsAreUsageErrors()
{
    QFETCH(QStringList, arguments);
    const ToolRun run = m_db->tool(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("사용법")) || run.err.contains(QStringLiteral("알 수 없는")),
             qPrintable(run.err));
    QVERIFY2(!QFileInfo::exists(m_db->file()), "a usage error must not touch the database");
}

void TestCommands::helpNamesEveryCommandAndExitCode()
{
    for (const QString &flag : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const ToolRun run = m_db->tool({flag});
        QCOMPARE(run.exitCode, 0);
        for (const char *word : {"init", "status", "demo", "import", "종료 코드", "  0  ", "  1  ", "  2  ", "  3  ",
                                 "  4  ", "Sale_Table"})
            QVERIFY2(run.out.contains(QString::fromUtf8(word)), word);
    }
}

void TestCommands::noPasswordIsEverPrinted_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("status on a server that cannot be reached") << QStringList{"status"} << 4;
    QTest::newRow("init on a server that cannot be reached") << QStringList{"init"} << 4;
    QTest::newRow("help naming the database") << QStringList{"--help"} << 0;
}

void TestCommands::noPasswordIsEverPrinted()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    // Port 1 on the loopback refuses at once.
    const ToolRun run = m_db->tool(arguments, QStringLiteral("postgresql://clerk:Sesame4711@127.0.0.1:1/account"));
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2((run.out + run.err).contains(QStringLiteral("clerk@127.0.0.1:1/account")), qPrintable(run.out + run.err));
    QVERIFY2(!(run.out + run.err).contains(QStringLiteral("Sesame4711")), qPrintable(run.out + run.err));
}

QTEST_GUILESS_MAIN(TestCommands)
#include "test_commands.moc"
