// The statements that run once per item, per link or per list row find their rows through an
// index: every statement the downloads, the link intake, the listing download, the custom codes
// and the comparison list run is recorded as SQLite prepares it, and its query plan is read.
#include "comparison/ComparisonRefresh.h"
#include "comparison/TargetRowEdits.h"
#include "downloads/DownloadLinks.h"
#include "downloads/ItemRowStore.h"
#include "downloads/TargetDownload.h"
#include "links/PastedLinks.h"
#include "links/ShopListingPage.h"
#include "store/Database.h"
#include "store/SqlRun.h"
#include "support/ScriptedDialogs.h"
#include "support/TestProgram.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QTest>
#include <algorithm>
#include <functional>
#include <sqlite3.h>

namespace {
sqlite3* handleOf(const QSqlDatabase& db) {
    return *static_cast<sqlite3* const*>(db.driver()->handle().data());
}

// Every statement the connection runs, as prepared (parameters unbound).
class StatementRecorder {
public:
    explicit StatementRecorder(const QSqlDatabase& db) {
        connection = handleOf(db);
        sqlite3_trace_v2(connection, SQLITE_TRACE_STMT, &StatementRecorder::traced, this);
    }
    ~StatementRecorder() { sqlite3_trace_v2(connection, 0, nullptr, nullptr); }
    QStringList statements() const { return seen.values(); }

private:
    static int traced(unsigned, void* self, void* statement, void*) {
        const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))).simplified();
        if (!sql.startsWith(QLatin1String("--")))
            static_cast<StatementRecorder*>(self)->seen.insert(sql);
        return 0;
    }
    sqlite3* connection = nullptr;
    QSet<QString> seen;
};

struct PlanLine {
    int id = 0;
    int parent = 0;
    QString detail;
};

// The plan with the parameters left unbound, as SQLite plans a statement before its values are known.
QList<PlanLine> planOf(const QString& sql) {
    QList<PlanLine> plan;
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = "explain query plan " + sql.toUtf8();
    if (sqlite3_prepare_v2(handleOf(appDb()), text.constData(), -1, &statement, nullptr) != SQLITE_OK) {
        plan.append({-1, 0, QStringLiteral("cannot plan: ") + QString::fromUtf8(sqlite3_errmsg(handleOf(appDb())))});
        return plan;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        plan.append({sqlite3_column_int(statement, 0), sqlite3_column_int(statement, 1),
                     QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)))});
    }
    sqlite3_finalize(statement);
    return plan;
}

// "SCAN <table or alias>" of a table that grows with the shop, without an index to read instead.
bool scansLargeTable(const QString& detail) {
    static const QRegularExpression scan(
        QStringLiteral("^SCAN (TB_URL|TB_Source|TB_Object|a|b)( AS [a-z]+)?$"), QRegularExpression::CaseInsensitiveOption);
    return scan.match(detail).hasMatch();
}

bool isLoop(const PlanLine& line) {
    return line.detail.startsWith(QLatin1String("SCAN ")) || line.detail.startsWith(QLatin1String("SEARCH "));
}

// Whether the plan's line i runs again for each row of something else: a loop that follows
// another loop of its level (the inner side of a join), or anything inside a correlated
// subquery. An uncorrelated subquery runs once, whatever its depth.
bool runsPerRow(const QList<PlanLine>& plan, qsizetype i) {
    for (qsizetype j = 0; j < i; ++j) {
        if (plan[j].parent == plan[i].parent && isLoop(plan[j]))
            return true;
    }
    for (int parent = plan[i].parent; parent != 0;) {
        const auto it = std::find_if(plan.begin(), plan.end(), [&](const PlanLine& l) { return l.id == parent; });
        if (it == plan.end())
            break;
        if (it->detail.startsWith(QLatin1String("CORRELATED ")))
            return true;
        parent = it->parent;
    }
    return false;
}

ParsedItem item(const QString& id, int skus) {
    ParsedItem it;
    it.nick = QStringLiteral("店主");
    it.numIid = id;
    it.num = QStringLiteral("5");
    it.outerId = QStringLiteral("A") + id;
    it.price = QStringLiteral("10.00");
    it.approveStatus = QStringLiteral("onsale");
    it.isFenxiao = QStringLiteral("0");
    for (int s = 0; s < skus; ++s) {
        ParsedSku sku;
        sku.skuId = id + QString::number(s);
        sku.quantity = QStringLiteral("1");
        sku.price = QStringLiteral("10.00");
        it.skus << sku;
    }
    return it;
}

// What the downloads, the link intake, the listing download, the custom codes and the list's
// delete run once per answer, item, line or row, on a few rows: plans do not depend on the count.
void runPerItemFlows() {
    QSqlDatabase db = appDb();
    runSql(db, "insert into TB_URL(Tag,num_iid,outer_id2) values(1,'600000000001','自编1')");
    runSql(db, "insert into TB_URL(Tag,num_iid,outer_id2) values(0,'500000000001','null')");
    for (ItemTable table : {ItemTable::Target, ItemTable::Source}) {
        ItemStoreOptions options;
        options.table = table;
        options.account = QStringLiteral("店主");
        for (bool noMainOuterId : {false, true}) {
            options.noMainOuterId = noMainOuterId;
            StoreItems(db, {item("600000000001", 2), item("500000000001", 0)}, options);
        }
    }
    ApplyCustomCodes(db, kTargetLinkTag, QStringLiteral("店主"));
    ApplyCustomCodes(db, kSourceLinkTag);
    const ItemPrefixPair prefixes = CurrentItemPrefixes();
    InsertLinkLines(db, 1, 0, {prefixes.taobao + "600000000002"},
                    [&](const QString& line) { return ItemIdOfLine(line, prefixes); });
    StoreListingPage(db, {{"600000000003", "标题", "B1", "店主", "onsale"}}, 0, prefixes.taobao);
    DeleteTargetRows(db, {1, 2});
    // Once per target download, but over the whole table: the account's old rows go.
    ClearTargetAccountRows(db, QStringLiteral("店主"));
}

// Every list refresh: each association mode, view and uniqueness filter.
void runListRefreshes() {
    for (int mode = 0; mode <= 8; ++mode) {
        for (int view = 0; view < kViewModeCount; ++view) {
            for (bool uniqueOnly : {false, true}) {
                ComparisonSettings s;
                s.mode = mode;
                s.view = ViewMode(view);
                s.uniqueOnly = uniqueOnly;
                s.accounts = QStringLiteral("店主");
                ComparisonRefresh::run(appDb(), s);
            }
        }
    }
}

QStringList recordedBy(const std::function<void()>& work) {
    StatementRecorder recorder(appDb());
    work();
    return recorder.statements();
}

void showPlan(const QString& sql, const QList<PlanLine>& plan) {
    if (!qEnvironmentVariableIsSet("SHOW_PLANS"))
        return;
    qDebug().noquote() << sql;
    for (const PlanLine& line : plan)
        qDebug().noquote() << "   " << line.id << line.parent << line.detail;
}
// Every line of the recorded statements' plans that `isFault` names, with its statement; a plan
// SQLite cannot make is always one.
QStringList planFaults(const QStringList& statements,
                       const std::function<bool(const QList<PlanLine>& plan, qsizetype line)>& isFault) {
    QStringList faults;
    for (const QString& sql : statements) {
        const QList<PlanLine> plan = planOf(sql);
        showPlan(sql, plan);
        for (qsizetype i = 0; i < plan.size(); ++i) {
            if (isFault(plan, i) || plan[i].detail.startsWith(QLatin1String("cannot plan")))
                faults << sql + QStringLiteral("\n    ") + plan[i].detail;
        }
    }
    return faults;
}
} // namespace

class QueryPlansTest : public QObject {
    Q_OBJECT
private slots:
    void perItemWorkFindsItsRowsByIndex();
    void listRefreshReadsAGrowingTableOnlyOnce();
};

void QueryPlansTest::perItemWorkFindsItsRowsByIndex() {
    // Run once per answer, item or line, a statement that reads a whole table makes a download or
    // an intake grow with the square of the shop's size.
    ScriptedDialogs dialogs;
    TestProgram program;
    QVERIFY(program.openStore());
    const QStringList statements = recordedBy(runPerItemFlows);
    QVERIFY(statements.size() > 10);
    const QStringList faults = planFaults(
        statements, [](const QList<PlanLine>& plan, qsizetype i) { return scansLargeTable(plan[i].detail); });
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QCOMPARE(dialogs.problems(), QString());
}

void QueryPlansTest::listRefreshReadsAGrowingTableOnlyOnce() {
    // The list reads every row of the account and the uniqueness check counts every key, so a
    // table of the shop's size may be read once from end to end; never again for each row of
    // another loop.
    ScriptedDialogs dialogs;
    TestProgram program;
    QVERIFY(program.openStore());
    const QStringList statements = recordedBy(runListRefreshes);
    QVERIFY(statements.size() > 20);
    const QStringList faults = planFaults(statements, [](const QList<PlanLine>& plan, qsizetype i) {
        return scansLargeTable(plan[i].detail) && runsPerRow(plan, i);
    });
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QCOMPARE(dialogs.problems(), QString());
}

QTEST_MAIN(QueryPlansTest)
#include "tst_query_plans.moc"
