// The check tools over a small store: the statistics per main merchant code or article number in
// both directions with the differences only, the details marking source SKUs without a target
// counterpart, copying the item pages behind a key, the association values found more than once per
// mode and per account, and the downloaded target data viewer.
#include "checks/CheckQueries.h"
#include "checks/ui/AssociationCheckDialog.h"
#include "checks/ui/CheckStatisticsDialog.h"
#include "checks/ui/TargetDataDialog.h"

#include "store/Database.h"
#include "store/SqlRun.h"
#include "support/ScriptedDialogs.h"
#include "support/TestProgram.h"
#include "widgets/BusyPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QSignalSpy>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

namespace {
const QString kAccount = QStringLiteral("小鹿家的衣橱");

void target(const QString& account, const QString& code, const QString& color, const QString& size,
            const QString& oldcode = {}) {
    runSql(appDb(), "insert into TB_Object(UserID,outer_id,color,sku,oldcode,num_iid,sku_id) values(?,?,?,?,?,'1','1')",
           {account, code, color, size, oldcode});
}
void source(const QString& code, const QString& color, const QString& size, const QString& oldcode = {}) {
    runSql(appDb(), "insert into TB_Source(outer_id,color,sku,oldcode) values(?,?,?,?)", {code, color, size, oldcode});
}

// ZY1: two source SKUs, one in the target; ZY2: the same on both sides; T9: only in the target;
// S5: only in the source. Another account's rows never count.
void fillStore() {
    source("ZY1", "黑色", "S", "HH1");
    source("ZY1", "黑色", "M", "HH1");
    target(kAccount, "ZY1", "黑色", "S", "HH1");
    source("ZY2", "白色", "L", "");
    target(kAccount, "ZY2", "白色", "L", "");
    target(kAccount, "T9", "灰色", "XL", "");
    source("S5", "红色", "S", "HH5");
    target(QStringLiteral("别人的店"), "ZY1", "黑色", "M", "HH1");
}

// A store of its own with the rows of fillStore(), and the dialogs scripted.
struct FilledStore {
    ScriptedDialogs dialogs;
    TestProgram program;
    bool open() {
        if (!program.openStore())
            return false;
        fillStore();
        return true;
    }
};

// Opens the list's popup menu as a right click does and takes its entry `caption`.
void takeMenuEntry(QTreeWidget* list, const QString& caption) {
    bool taken = false;
    QTimer::singleShot(0, list, [&taken, caption] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            if (action->text() == caption) {
                action->trigger();
                taken = true;
            }
        }
        menu->close();
    });
    emit list->customContextMenuRequested(QPoint(4, 4));
    QVERIFY2(taken, qPrintable(caption));
}

QStringList rowsOf(const QTreeWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList texts;
        for (int c = 0; c < list->columnCount(); ++c)
            texts << list->topLevelItem(i)->text(c);
        rows << texts.join(u'|') + (list->topLevelItem(i)->foreground(1).color() == Qt::red ? "|red" : "");
    }
    return rows;
}
} // namespace

class ChecksTest : public QObject {
    Q_OBJECT
private slots:
    void statisticsPerCode();
    void statisticsPerArticleNumber();
    void detailsMarkUnmatchedSourceSkus();
    void copyUrlsOfSelectedKeys_data();
    void copyUrlsOfSelectedKeys();
    void duplicateValuesPerModeAndAccount_data();
    void duplicateValuesPerModeAndAccount();
    void viewerSearchesEachField_data();
    void viewerSearchesEachField();
    void viewerLimitsAndDeletes();
    void viewerCaptionCountsAgainstTheTotal();
};

// From the source's codes, the target's codes, and the differences only.
void ChecksTest::statisticsPerCode() {
    FilledStore store;
    QVERIFY(store.open());
    CheckStatisticsDialog window(appDb());
    QVERIFY(window.load(0, kAccount));
    auto* summary = window.findChild<QTreeWidget*>("summaryList");
    QCOMPARE(summary->headerItem()->text(1), QStringLiteral("主商家编码"));
    QCOMPARE(rowsOf(summary), (QStringList{"1|S5|1||red", "2|ZY1|2|1|red", "3|ZY2|1|1"}));
    window.findChild<QRadioButton*>("byTargetRadio")->click();
    QCOMPARE(rowsOf(summary), (QStringList{"1|T9||1|red", "2|ZY1|2|1|red", "3|ZY2|1|1"}));
    window.findChild<QCheckBox*>("differencesOnlyBox")->click();
    QCOMPARE(rowsOf(summary), (QStringList{"1|T9||1|red", "2|ZY1|2|1|red"}));
    QCOMPARE(store.dialogs.problems(), QString());
}

// Modes 6 to 8 count per article number; rows without one form one group with the empty key.
void ChecksTest::statisticsPerArticleNumber() {
    FilledStore store;
    QVERIFY(store.open());
    CheckStatisticsDialog window(appDb());
    QVERIFY(window.load(6, kAccount));
    auto* summary = window.findChild<QTreeWidget*>("summaryList");
    QCOMPARE(summary->headerItem()->text(1), QStringLiteral("货号"));
    QCOMPARE(window.findChild<QRadioButton*>("bySourceRadio")->text(), QStringLiteral("以源货号统计"));
    QCOMPARE(rowsOf(summary), (QStringList{"1||1|2|red", "2|HH1|2|1|red", "3|HH5|1||red"}));
}

// A double click on ZY1: the target has black S, the source black S and black M (red).
void ChecksTest::detailsMarkUnmatchedSourceSkus() {
    FilledStore store;
    QVERIFY(store.open());
    CheckStatisticsDialog window(appDb());
    QVERIFY(window.load(0, kAccount));
    auto* summary = window.findChild<QTreeWidget*>("summaryList");
    emit summary->itemDoubleClicked(summary->topLevelItem(1), 0);
    QCOMPARE(rowsOf(window.findChild<QTreeWidget*>("targetDetail")), QStringList{"1|ZY1|黑色|S"});
    QCOMPARE(rowsOf(window.findChild<QTreeWidget*>("sourceDetail")), (QStringList{"1|ZY1|黑色|M|red", "2|ZY1|黑色|S"}));
    // Another source clears the details.
    window.findChild<QRadioButton*>("stockSourceRadio")->click();
    QCOMPARE(window.findChild<QTreeWidget*>("sourceDetail")->topLevelItemCount(), 0);
    QCOMPARE(summary->topLevelItemCount(), 0);
}

void ChecksTest::copyUrlsOfSelectedKeys_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("key");
    QTest::newRow("main merchant code") << 0 << "ZY1";
    QTest::newRow("article number, mode 6") << 6 << "HH1";
    QTest::newRow("article number, mode 8") << 8 << "HH1";
}

// "复制URL链接" copies the item pages of the source links behind the selected key, whichever column
// the key is: the links of the target mode never count.
void ChecksTest::copyUrlsOfSelectedKeys() {
    QFETCH(int, mode);
    QFETCH(QString, key);
    FilledStore store;
    QVERIFY(store.open());
    runSql(appDb(), "update TB_Source set num_iid='5201' where outer_id='ZY1'");
    runSql(appDb(), "update TB_Source set num_iid='5205' where outer_id='S5'");
    runSql(appDb(), "insert into TB_URL(Tag,num_iid,outer_id) values(0,'5201','ZY1'),(0,'5205','S5'),(1,'5209','ZY1')");
    CheckStatisticsDialog window(appDb());
    QVERIFY(window.load(mode, kAccount));
    auto* summary = window.findChild<QTreeWidget*>("summaryList");
    const QList<QTreeWidgetItem*> rows = summary->findItems(key, Qt::MatchExactly, 1);
    QCOMPARE(rows.size(), 1);
    rows.first()->setSelected(true);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    takeMenuEntry(summary, QStringLiteral("复制URL链接"));
    const QString copied = QGuiApplication::clipboard()->text();
    QVERIFY2(copied.startsWith(QStringLiteral("http")) && copied.endsWith(QStringLiteral("?id=5201")), qPrintable(copied));
    QCOMPARE(copied.count(QStringLiteral("?id=")), 1);
    QCOMPARE(store.dialogs.problems(), QString());
}

void ChecksTest::duplicateValuesPerModeAndAccount_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<QStringList>("target");
    // Mode 0 pairs by code + colour + size, mode 5 by code + size, mode 7 by article number + colour.
    QTest::newRow("code, colour and size") << 0 << QStringList{"1|ZY1|ZY1黑色S|2"} << QStringList{"1|ZY1|ZY1黑色S|2"};
    QTest::newRow("code and size") << 5 << QStringList{"1|ZY1|ZY1S|2"} << QStringList{"1|ZY1|ZY1S|2"};
    QTest::newRow("article number and colour, empty keys") << 7 << QStringList{"1|HH1|HH1黑色|3"}
                                                           << QStringList{"1|||2", "2|HH1|HH1黑色|2"};
}

// The source list covers every source row; the target list only the account's rows; letter case
// does not make two values.
void ChecksTest::duplicateValuesPerModeAndAccount() {
    QFETCH(int, mode);
    QFETCH(QStringList, source);
    QFETCH(QStringList, target);
    FilledStore store;
    QVERIFY(store.open());
    ::source("ZY1", "黑色", "S", "HH1"); // a second black S among the sources
    ::target(kAccount, "zy1", "黑色", "s", "HH1"); // the same value in other letter case
    ::target(kAccount, "E1", "", "S", ""); // no article number, no colour
    ::target(kAccount, "E2", "", "M", "");
    AssociationCheckDialog window(appDb());
    QVERIFY(window.load(mode, QStringLiteral("模式"), kAccount));
    QCOMPARE(rowsOf(window.findChild<QTreeWidget*>("sourceDuplicates")), source);
    QCOMPARE(rowsOf(window.findChild<QTreeWidget*>("targetDuplicates")), target);
    QVERIFY(window.findChild<QLabel*>("associationHeading")->text().contains(QStringLiteral("模式")));
}

void ChecksTest::viewerSearchesEachField_data() {
    QTest::addColumn<bool>("searchOnly");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("found"); // merchant codes, in list order
    QTest::newRow("any field, a quote in the keyword") << false << 0 << "O'Neil" << QStringList{"Q1"};
    QTest::newRow("any field, part of an item id") << false << 0 << "7788" << QStringList{"Q2"};
    QTest::newRow("only the title, as typed") << true << int(TargetSearchField::Title) << "O'Neil%" << QStringList{"Q1"};
    QTest::newRow("only the size, exactly") << true << int(TargetSearchField::Sku) << "M" << QStringList{"Q2"};
    QTest::newRow("only the SKU merchant code") << true << int(TargetSearchField::OuterIdSku) << "Q2-M" << QStringList{"Q2"};
    QTest::newRow("only the item id") << true << int(TargetSearchField::NumIid) << "9977881" << QStringList{"Q2"};
    QTest::newRow("only the article number") << true << int(TargetSearchField::OldCode) << "HH'9" << QStringList{"Q1"};
    QTest::newRow("only the colour, nothing") << true << int(TargetSearchField::Color) << "紫" << QStringList{};
}

// The keyword is bound: a quote is a letter like any other; "仅搜索" takes it as typed in one field.
void ChecksTest::viewerSearchesEachField() {
    QFETCH(bool, searchOnly);
    QFETCH(int, field);
    QFETCH(QString, keyword);
    QFETCH(QStringList, found);
    TestProgram program;
    QVERIFY(program.openStore());
    runSql(appDb(), "insert into TB_Object(UserID,title,outer_id,color,sku,outer_id_sku,oldcode,num_iid,sku_id) "
                    "values(?,?,'Q1','黑色','S','Q1-S',?,'1001','2001')",
           {kAccount, QStringLiteral("O'Neil 卫衣"), QStringLiteral("HH'9")});
    runSql(appDb(), "insert into TB_Object(UserID,title,outer_id,color,sku,outer_id_sku,oldcode,num_iid,sku_id) "
                    "values(?,'外套','Q2','白色','M','Q2-M','HH2','9977881','2002')",
           {kAccount});
    runSql(appDb(), "insert into TB_Object(UserID,title,outer_id,color,sku,num_iid,sku_id) values('别人','O''Neil','Q3','黑色','M','1','1')");
    TargetRowFilter filter;
    filter.accounts = QStringList{kAccount, QStringLiteral("无此店")};
    filter.keyword = keyword;
    filter.searchOnly = searchOnly;
    filter.field = TargetSearchField(field);
    QStringList codes;
    for (const TargetDataRow& row : ReadTargetRows(appDb(), filter).rows)
        codes << row.text(TargetDataRow::OuterId).toString();
    QCOMPARE(codes, found);
}

// 250 rows: the first 200 until "只显示前200行" is unticked; two selected rows deleted from the list
// and the store after the question.
void ChecksTest::viewerLimitsAndDeletes() {
    ScriptedDialogs dialogs;
    TestProgram program;
    QVERIFY(program.openStore());
    for (int i = 0; i < 250; ++i)
        target(kAccount, QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), "黑", "S");
    TargetDataDialog window(appDb());
    window.setAccounts(kAccount);
    window.load();
    auto* list = window.findChild<QTreeView*>("targetRows");
    QCOMPARE(list->model()->rowCount(), 200);
    QCOMPARE(window.findChild<QLabel*>("totalLine")->text(), QStringLiteral(" 当前显示共 200 项"));
    window.findChild<QCheckBox*>("firstRowsOnlyBox")->click();
    QCOMPARE(list->model()->rowCount(), 250);

    list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->selectionModel()->select(list->model()->index(5, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    dialogs.expect(QStringLiteral("提示"), DialogIcon::Question, QStringLiteral("是否要删除选中的 2 条记录"), DialogAnswer::Yes);
    QSignalSpy deleted(&window, &TargetDataDialog::rowsDeleted); // the comparison list reads its rows again
    window.deleteSelected();
    QCOMPARE(dialogs.problems(), QString());
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(list->model()->rowCount(), 248);
    QCOMPARE(scalarSql(appDb(), "select count(*) from TB_Object where outer_id in ('C000','C005')").toInt(), 0);
    QCOMPARE(window.findChild<QLabel*>("totalLine")->text(), QStringLiteral(" 当前显示共 248 项"));
}

// While rows are read the caption counts them against the rows to come.
void ChecksTest::viewerCaptionCountsAgainstTheTotal() {
    ScriptedDialogs dialogs;
    TestProgram program;
    QVERIFY(program.openStore());
    for (int i = 0; i < 300; ++i)
        target(kAccount, QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), "黑", "S");
    TargetDataDialog window(appDb());
    window.setAccounts(kAccount);
    auto* panel = window.findChild<BusyPanel*>("targetDataPanel");
    QStringList captions;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, &window, [&] {
        if (captions.isEmpty() || captions.last() != panel->caption())
            captions << panel->caption();
    });
    watch.start();
    window.findChild<QCheckBox*>("firstRowsOnlyBox")->click(); // every row: reads again
    watch.stop();
    QCOMPARE(window.findChild<QTreeView*>("targetRows")->model()->rowCount(), 300);
    QVERIFY2(captions.contains(QStringLiteral("读取数据中...(256/300)")), qPrintable(captions.join(u'|')));
    QCOMPARE(dialogs.problems(), QString());
}

QTEST_MAIN(ChecksTest)
#include "tst_checks.moc"
