// The start-up and the main window frame: captions, initial states, first-show steps,
// key handling, exit and close.
#include "app/MainWindow.h"
#include "common/AppInfo.h"
#include "common/AppSettings.h"
#include "common/OperationState.h"
#include "common/ProgramFolder.h"
#include "common/ProgramVersion.h"
#include "comparison/ui/ComparisonPage.h"
#include "store/Database.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"
#include "support/ScriptedDialogs.h"
#include "support/TestProgram.h"
#include "support/WindowParts.h"
#include "widgets/BusyPanel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {
// Flattens the bar two levels deep: a menu's caption stands flush left and its entries follow with
// a two-space indent, so "文件(&F)" is followed by "  执行同步计划(&G)". A separator becomes "  —", which
// makes its position part of the comparison. Submenus are not descended into, and every top-level
// action must own a menu because its pointer is used unchecked.
QStringList menuTree(QMenuBar* bar) {
    QStringList lines;
    for (QAction* top : bar->actions()) {
        lines << top->text();
        for (QAction* entry : top->menu()->actions())
            lines << QStringLiteral("  ") + (entry->isSeparator() ? QStringLiteral("—") : entry->text());
    }
    return lines;
}

// What a toolbar widget shows; a group of widgets (a subsystem's own bar) shows its members'.
void addCaptions(QWidget* w, QStringList& captions) {
    // A recognised control ends the recursion, so the inner widgets of a drop-down never add
    // captions of their own. A drop-down gives a fixed placeholder, which keeps the result
    // independent of the selected row. For other widgets only direct children are taken, because
    // the recursion reaches the deeper ones; a full search here would list them twice.
    if (auto* label = qobject_cast<QLabel*>(w))
        captions << label->text();
    else if (auto* button = qobject_cast<QToolButton*>(w))
        captions << button->text();
    else if (auto* check = qobject_cast<QCheckBox*>(w))
        captions << check->text();
    else if (qobject_cast<QComboBox*>(w))
        captions << QStringLiteral("[drop-down]");
    else
        for (QWidget* member : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            addCaptions(member, captions);
}

// Returns the captions in the order of the bar's actions, not by screen position. Plain actions
// are read through the button the bar made for them, embedded widgets through addCaptions.
QStringList toolbarCaptions(QToolBar* bar) {
    QStringList captions;
    for (QAction* action : bar->actions()) {
        // This asks the action for its own visible flag, not the widget, so the captions can be
        // read even while the bar itself is not on screen.
        if (action->isSeparator() || !action->isVisible())
            continue;
        if (QWidget* w = bar->widgetForAction(action))
            addCaptions(w, captions);
    }
    return captions;
}

// Returns the whole style sheet, not a colour, so callers look for the hex colour inside it with
// contains().
QString background(QComboBox* box) {
    return box->styleSheet();
}
} // namespace

// Qt Test runs each private slot as a test and pairs a slot with the one of the same name ending
// in _data, repeating it once per row. Tests that start the window create ScriptedDialogs before
// TestProgram, so the dialogs object is there before start-up and is destroyed only after the
// program object. Expected dialogs are queued before the step that raises them, and problems() is
// compared with an empty string afterwards.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void captionsAndInitialStates();
    void firstShowCreatesParameter6Once();
    void storedModesSelectAndColourTheDropDowns();
    void outOfRangeAssociationModeReadsAsFirst_data();
    void outOfRangeAssociationModeReadsAsFirst();
    void missingModeShowsErrorAndWindowStillOpens();
    void unreadableCredentialsAreReported();
    void settingsFileReadInPartIsReported_data();
    void settingsFileReadInPartIsReported();
    void debugPaneToggle_data();
    void debugPaneToggle();
    void exitAsksAndCloseEnds();
    void busyPanelPlacement();
    void busyPanelsFollowOperationState();
    void versionRecord();
    void menuButtonLeavesHoverWhenItsMenuCloses();
};

void MainWindowTest::captionsAndInitialStates() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = program.start();
    // QVERIFY returns from the test function when it fails, so the lines below never use a null
    // window.
    QVERIFY(w);
    QVERIFY(program.waitForFirstLoad());
    QVERIFY(w->isVisible());
    // The title carries only the first two parts of the version, 3.7, while the label below shows
    // all four, 3.7.1.7.
    QCOMPARE(w->windowTitle(), kAppTitle + " V3.7");
    QCOMPARE(part<QLabel>(w, "versionLabel")->text(), QStringLiteral("版本:3.7.1.7"));
    QCOMPARE(part<QLabel>(w, "noticeGlyph")->toolTip(), QStringLiteral("点击显示更新日记详情"));

    // The comparison is exact in text, order and separators, so adding, moving or renaming a menu
    // entry means changing this list too.
    const QStringList expectedMenus = {
        "文件(&F)", "  执行同步计划(&G)", "  设置同步计划(&P)...", "  提醒设置(&N)...", "  提醒(&W)...", "  —", "  配置淘宝授权证书(&K)...", "  —", "  退出(&X)",
        "视图(&V)", "  显示源宝贝表列表(&V)",
        "操作(&O)", "  店铺帐号管理(&A)...", "  允许无人值守运行(&R)", "  登录(&L)", "  —", "  配置源下载源(对方店铺)...",
        "  下载源宝贝库存数据", "  —", "  配置目标店铺下载源(我的店铺)...", "  下载目标宝贝库存数据", "  —",
        "  上传库存到目标店铺(&U)", "  预览上传(&P)...", "  —", "  执行商品上架(&S)", "  执行商品下架(&D)",
        "  价格处理功能(&M)", "  —", "  同步记录(&J)...",
        "工具(&T)", "  源与目标宝贝检查统计工具(&C)", "  关联值自动检查工具(&O)", "  —", "  计算器(&C)",
        "  对本机数据库进行优化...", "  —", "  安装 SQLCE 动态库(dll) ...",
        "帮助(&H)", "  联机帮助(&H)", "  官方网站(&K)", "  意见反馈(&F)", "  —", "  在线升级(&U)", "  关于(&A)..."};
    QCOMPARE(menuTree(w->menuBar()), expectedMenus);
    // In the shop's menu each access key opens one entry (two alike would only move between them).
    // (工具's two "(&C)" are its captions as sellers know them.)
    for (QAction* top : w->menuBar()->actions()) {
        if (top->text() != QStringLiteral("操作(&O)"))
            continue;
        // The set is filled afresh for the one menu that is examined, since access keys only
        // compete within the menu that is open.
        QSet<QChar> keys;
        for (QAction* entry : top->menu()->actions()) {
            // The letter after the first ampersand is the access key: "登录(&L)" gives L. Entries
            // without an ampersand, or with nothing after it, are skipped before at() could read
            // past the end. Upper-casing makes &l and &L count as the same key.
            const qsizetype amp = entry->text().indexOf(u'&');
            if (amp < 0 || amp + 1 >= entry->text().size())
                continue;
            const QChar key = entry->text().at(amp + 1).toUpper();
            QVERIFY2(!keys.contains(key), qPrintable(top->text() + u' ' + entry->text()));
            keys.insert(key);
        }
    }

    QCOMPARE(toolbarCaptions(part<QToolBar>(w, "sourceToolBar")),
             (QStringList{"显示源宝贝列表", "配置源下载源(对方店铺)", "下载源宝贝库存数据", "刷新", "简易排查工具", "在线升级"}));
    QCOMPARE(toolbarCaptions(part<QToolBar>(w, "targetToolBar1")),
             (QStringList{"帐号管理", " 帐号:", "[drop-down]", "登录", "配置目标下载源(我的店铺)", "下载目标店铺宝贝数据",
                          "上传库存到目标店铺", "刷新"}));
    QCOMPARE(toolbarCaptions(part<QToolBar>(w, "targetToolBar2")),
             (QStringList{"执行商品上架", "执行商品下架", "价格处理功能", "关联值:", "[drop-down]", "库存更新:",
                          "[drop-down]", "执行失败时,跳过错误"}));
    // Index 3 is the fourth action of the menu, and separators count as actions, so inserting
    // anything above it shifts this check.
    QCOMPARE(part<QToolButton>(w, "sourceToolsButton")->menu()->actions().at(3)->text(), QStringLiteral("查看目标店铺当前用户所有已下载的数据"));

    // Disabled until a login or until their list shows.
    QVERIFY(!toolbarAction(w, Command::Upload)->isEnabled());
    // The toolbar and the menu are looked up separately, so an upload command disabled in one
    // place but live in the other fails here.
    QVERIFY(!menuAction(w, Command::Upload)->isEnabled());
    QVERIFY(!toolbarAction(w, Command::Listing)->isEnabled());
    QVERIFY(!toolbarAction(w, Command::Delisting)->isEnabled());
    QVERIFY(!part<QToolButton>(w, "priceToolsButton")->isEnabled());
    // A menu is enabled or disabled through its menuAction(), the entry that opens it from its
    // parent.
    QVERIFY(!part<QMenu>(w, "priceMenu")->menuAction()->isEnabled());
    // Every shop command is in a menu with a shortcut, not only on a toolbar.
    const std::pair<Command, QKeySequence> keys[] = {
        {Command::Login, QKeySequence(QStringLiteral("Ctrl+L"))},
        {Command::Upload, QKeySequence(QStringLiteral("Ctrl+U"))},
        {Command::Listing, QKeySequence(QStringLiteral("Ctrl+Shift+L"))},
        {Command::Delisting, QKeySequence(QStringLiteral("Ctrl+Shift+D"))},
        {Command::ShortAuthorization, QKeySequence(QStringLiteral("Ctrl+Shift+A"))},
        {Command::UploadPrices, QKeySequence(QStringLiteral("Ctrl+Shift+P"))},
        {Command::PushJournal, QKeySequence(QStringLiteral("Ctrl+J"))}};
    // The loop compares each action with the table, and the set then shows that the table has no
    // repeats. Both matter: when two enabled actions share a shortcut in the same context, Qt
    // treats the key press as ambiguous and triggers neither.
    QSet<QKeySequence> seen;
    for (const auto& [command, key] : keys) {
        QCOMPARE(menuAction(w, command)->shortcut(), key);
        QVERIFY(!seen.contains(key));
        seen.insert(key);
    }
    QVERIFY(!toolbarAction(w, Command::ShortAuthorization)->isEnabled());
    QVERIFY(!toolbarAction(w, Command::UploadPrices)->isEnabled());
    QVERIFY(!toolbarAction(w, Command::RefreshSource)->isEnabled());
    QVERIFY(toolbarAction(w, Command::Login)->isEnabled());
    // Without an account chosen there is no session to keep for the runner.
    QVERIFY(menuAction(w, Command::AllowUnattended)->isCheckable());
    QVERIFY(!menuAction(w, Command::AllowUnattended)->isChecked());

    QCOMPARE(part<QTabWidget>(w, "targetPages")->tabText(1), QStringLiteral("自定义公式(未启用)"));
    QCOMPARE(part<QTabWidget>(w, "targetPages")->tabText(2), QStringLiteral("高级选项"));
    QCOMPARE(part<QTabWidget>(w, "targetPages")->tabText(0), QStringLiteral("目标-店铺宝贝(我的店铺)"));
    QCOMPARE(part<QTabWidget>(w, "sourcePages")->tabText(0), QStringLiteral(" 源:宝贝列表(对方的店铺)"));
    QVERIFY(!part<QTabWidget>(w, "sourcePages")->isVisible());
    for (QCheckBox* box : {part<QCheckBox>(w, "downloadWithoutMainCodeBox"), part<QCheckBox>(w, "ignoreAssociationCheckBox"), part<QCheckBox>(w, "checkAppKeyRightsBox")})
        QVERIFY(!box->isChecked());
    QCOMPARE(part<QCheckBox>(w, "checkAppKeyRightsBox")->text(), QStringLiteral("登录时检查 淘宝证书 Appkey  权限"));
    // Off is the state without a stored HideNonUnique value; firstShowCreatesParameter6Once stores
    // "1" and expects the same box checked.
    QVERIFY(!part<QCheckBox>(w, "uniqueOnlyBox")->isChecked());
    QVERIFY(viewButton(w, 1)->isChecked());
    QCOMPARE(part<QComboBox>(w, "priceListSelector")->currentIndex(), 0);
    QCOMPARE(part<QComboBox>(w, "associationModeBox")->toolTip(), QStringLiteral("唯一值是作为同步的唯一识别标志,如源与目标不一致,将不能同步到数据."));
    QCOMPARE(part<QCheckBox>(w, "skipErrorsBox")->toolTip(), QStringLiteral("涉及的功能：上架、下架、上传价格"));
    QCOMPARE(part<QLabel>(w, "sourceUpdateTime")->text(), QStringLiteral("更新时间:"));
    QVERIFY(!part<QPlainTextEdit>(w, "debugPane")->isVisible());
    QVERIFY(!part<BusyPanel>(w, "sourceBusyPanel")->isVisible() && !part<BusyPanel>(w, "targetBusyPanel")->isVisible());
    QVERIFY(!w->findChild<QSystemTrayIcon*>()->isVisible());
    QCOMPARE(part<QAction>(w, "trayCancelPlan")->text(), QStringLiteral("取消执行同步计划"));
    QCOMPARE(dialogs.problems(), QString());
}

void MainWindowTest::firstShowCreatesParameter6Once() {
    ScriptedDialogs dialogs;
    TestProgram program;
    QVERIFY(program.openStore());
    // The test depends on this value being absent: only then does the "1" found after the start
    // prove that the first show wrote it.
    QVERIFY(!HasParameter(Parameter::ShortSku));
    SetParameter(Parameter::SourceDownloadTime, "2026/12/01 08:00:00");
    SetParameter(Parameter::HideNonUnique, "1");
    // The store is filled and closed before start(), so the window finds the values the way an
    // earlier run would have left them.
    Database::close();

    MainWindow* w = program.start();
    QVERIFY(w);
    QVERIFY(program.waitForFirstLoad());
    QCOMPARE(GetParameter(Parameter::ShortSku), QStringLiteral("1"));
    QVERIFY(part<QCheckBox>(w, "shortSkuBox")->isChecked());
    QVERIFY(part<QCheckBox>(w, "uniqueOnlyBox")->isChecked());
    QCOMPARE(part<QLabel>(w, "sourceUpdateTime")->text(), QStringLiteral("更新时间:2026/12/01 08:00:00"));
    // Clicking the check box stores the choice at once.
    part<QCheckBox>(w, "shortSkuBox")->click();
    // Reading the store right after the click, with no event loop turn or shutdown between, is
    // what shows that the choice is written at once.
    QCOMPARE(GetParameter(Parameter::ShortSku), QStringLiteral("0"));
    program.stop();

    // The second start uses the same database. One row for number 6 means that neither start added
    // a duplicate, and the unchecked box means that the stored "0" was not replaced by the
    // first-show default of "1".
    w = program.start();
    QVERIFY(w);
    QVERIFY(program.waitForFirstLoad());
    QCOMPARE(scalarSql(appDb(), "select count(*) from _Parameter where NM=6").toInt(), 1);
    QVERIFY(!part<QCheckBox>(w, "shortSkuBox")->isChecked());
    QCOMPARE(dialogs.problems(), QString());
}

void MainWindowTest::storedModesSelectAndColourTheDropDowns() {
    ScriptedDialogs dialogs;
    TestProgram program;
    QVERIFY(program.openStore());
    // Stored modes count from zero while the captions count from one, so a stored "1" selects
    // "2.增量".
    SetParameter(Parameter::StockMode, "1");
    SetParameter(Parameter::AssociationMode, "7");
    Database::close();
    MainWindow* w = program.start();
    QVERIFY(w);
    QVERIFY(program.waitForFirstLoad());
    QCOMPARE(part<QComboBox>(w, "stockModeBox")->currentText(), QStringLiteral("2.增量"));
    QCOMPARE(part<QComboBox>(w, "associationModeBox")->currentText(), QStringLiteral("货号+颜色"));
    QCOMPARE(startedApp().comparisonOptions().associationMode(), 7);
    QCOMPARE(startedApp().comparisonOptions().stockMode(), StockMode::Incremental);
    QVERIFY(background(part<QComboBox>(w, "stockModeBox")).contains("#fcf7ba"));
    QVERIFY(background(part<QComboBox>(w, "associationModeBox")).contains("#fcf7ba"));
    QCOMPARE(viewButton(w, 1)->text(), QStringLiteral("仅显示未上传增量更新过宝贝"));
    QCOMPARE(viewButton(w, 2)->text(), QStringLiteral("仅显示已上传增量更新过的宝贝"));
    QCOMPARE(part<QTabWidget>(w, "targetPages")->tabText(0), QStringLiteral("目标-店铺宝贝(我的店铺):增量更新"));
    // The filter bar is coloured through its palette and the drop-downs through a style sheet, but
    // it is the same colour: fc, f7 and ba in hex are 252, 247 and 186.
    QCOMPARE(part<QWidget>(w, "comparisonFilterBar")->palette().color(QPalette::Window), QColor(252, 247, 186));

    QVERIFY(program.waitForFirstLoad());
    dialogs.expect(kHintCaption, DialogIcon::Warning, kChangeStockModeQuestion, DialogAnswer::Yes);
    // Qt emits activated when a user picks a row, not when code sets the index, so the test emits
    // it by hand. That leaves the box's own current row unchanged; the checks below therefore read
    // the options, the colour and the captions, which must have changed by the time emit returns.
    emit part<QComboBox>(w, "stockModeBox")->activated(0);
    QCOMPARE(startedApp().comparisonOptions().stockMode(), StockMode::Full);
    QVERIFY(background(part<QComboBox>(w, "stockModeBox")).contains("#ed8080"));
    QCOMPARE(viewButton(w, 1)->text(), QStringLiteral("仅显示有库存差异的宝贝"));
    QCOMPARE(viewButton(w, 2)->text(), QStringLiteral("仅显示无库存差异宝贝"));
    QCOMPARE(dialogs.problems(), QString());
}

void MainWindowTest::outOfRangeAssociationModeReadsAsFirst_data() {
    QTest::addColumn<QString>("stored");
    // Mode 7 is a valid row in storedModesSelectAndColourTheDropDowns, while 9 lies beyond the
    // list. The other row, -1, is the index Qt uses for a drop-down with nothing selected, so
    // passing it on unchecked would leave the box blank.
    QTest::newRow("past the last row") << "9";
    QTest::newRow("negative") << "-1";
}

// The drop-down and matching agree on the mode: an unknown stored one is mode 0 for both.
void MainWindowTest::outOfRangeAssociationModeReadsAsFirst() {
    QFETCH(QString, stored);
    ScriptedDialogs dialogs;
    TestProgram program;
    QVERIFY(program.openStore());
    SetParameter(Parameter::AssociationMode, stored);
    Database::close();
    MainWindow* w = program.start();
    QVERIFY(w);
    QVERIFY(program.waitForFirstLoad());
    // The widget and the options are checked separately, because a box showing the first row while
    // matching used the raw stored number would go unnoticed by the user.
    QCOMPARE(part<QComboBox>(w, "associationModeBox")->currentIndex(), 0);
    QCOMPARE(startedApp().comparisonOptions().associationMode(), 0);
    QVERIFY(program.waitForFirstLoad());
    QCOMPARE(dialogs.problems(), QString());
}

void MainWindowTest::missingModeShowsErrorAndWindowStillOpens() {
    ScriptedDialogs dialogs;
    TestProgram program;
    QVERIFY(program.openStore());
    runSql(appDb(), "delete from _Parameter where NM=9999");
    // The stored stock mode is deliberately not 0. The final check expects row 0, which only
    // proves that the step was skipped because applying this value would have selected row 1.
    SetParameter(Parameter::StockMode, "1");
    Database::close();
    // Only the beginning of the message is compared. The expectation has to be queued before
    // start(), because the error is raised while the window is opening.
    dialogs.expectPrefix(kAppTitle, DialogIcon::Error, "''");
    MainWindow* w = program.start();
    QVERIFY(w);
    QVERIFY(program.waitForFirstLoad());
    QVERIFY(w->isVisible());
    QCOMPARE(dialogs.problems(), QString());
    // The steps after the failing one were skipped: the stock mode was never applied.
    QCOMPARE(part<QComboBox>(w, "stockModeBox")->currentIndex(), 0);
}

// An upgrade that stopped early leaves `_AppKey` without its later columns: the saved custom key
// cannot be read, and the user is told so rather than finding the built-in key in use.
void MainWindowTest::unreadableCredentialsAreReported() {
    ScriptedDialogs dialogs;
    TestProgram program;
    // The old layout must be in the file before start(), so that the program meets it as an
    // existing database and tries to upgrade it.
    createOldestLayout(program.databaseFile());
    {
        // A named connection keeps this preparation apart from the application's own. The braces
        // end the lifetime of both the database handle and the query before removeDatabase(),
        // which Qt requires: removing a connection that is still referenced gives a warning and
        // leaves those objects unusable.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("stopped-upgrade"));
        db.setDatabaseName(program.databaseFile());
        QVERIFY(db.open());
        QSqlQuery query(db);
        // The first upgrade step finds the name taken, so no later step runs.
        QVERIFY(query.exec(QStringLiteral("create view TB_Source_Price as select 1 as Price")));
        QVERIFY(
            query.exec(QStringLiteral("update _AppKey set bCheck=1, appkey='12345', AppSecret='secret'")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("stopped-upgrade"));
    MainWindow* w = program.start();
    QVERIFY(w);
    QVERIFY(program.waitForFirstLoad());
    QVERIFY(w->isVisible());
    // The stopped upgrade and the parts that read missing columns report too; among them is the
    // credentials' own report.
    QStringList credentialErrors;
    // Several errors are shown in this state, so the test filters the recorded messages by
    // caption, icon and opening text rather than scripting each one. The count must be exactly
    // one: zero means the failure was silent, two that the user was told twice.
    for (const RecordedMessage& shown : dialogs.messages()) {
        if (shown.caption == kAppTitle && shown.icon == DialogIcon::Error &&
            shown.text.startsWith(QStringLiteral("no such column: SelectKey")))
            credentialErrors << shown.text;
    }
    QCOMPARE(credentialErrors.size(), 1);
}

void MainWindowTest::settingsFileReadInPartIsReported_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("reported");
    QTest::newRow("unbalanced quote swallows the later keys")
        << QByteArray("[items]\ntaobaoPrefix=\"http://item.taobao.com/item.htm\ntmallPrefix=http://"
                      "detail.tmall.com/item.htm\n"
                      "[relay]\ndefaultAddress=relay.test\n")
        << true;
    // This row guards against false alarms. Its quotes are balanced, and the apostrophe in the
    // comment line must not be taken for an opening quote.
    QTest::newRow("quoted values and comments read whole")
        << QByteArray(
               "; the shop's own settings\n[items]\ntaobaoPrefix=\"https://item.taobao.com/item.htm\"\n"
               "tmallPrefix=https://detail.tmall.com/item.htm\n[relay]\ndefaultAddress=relay.test\n")
        << false;
}

// A settings file that was read only in part would quietly run with defaults for what it lost.
void MainWindowTest::settingsFileReadInPartIsReported() {
    QFETCH(QByteArray, ini);
    QFETCH(bool, reported);
    ScriptedDialogs dialogs;
    TestProgram program;
    QFile file(ProgramFolder::settingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ini);
    // Closing flushes the text to disk, which has to happen before start() reads the file.
    file.close();
    if (reported)
        dialogs.expectPrefix(kAppTitle, DialogIcon::Error, QString());
    MainWindow* w = program.start();
    QVERIFY(w);
    QVERIFY(program.waitForFirstLoad());
    QCOMPARE(dialogs.problems(), QString());
    // The message must name the file in the platform's own path style, so the user can find it. It
    // is looked for in the first recorded message, so an earlier dialog would fail the test.
    if (reported)
        QVERIFY(dialogs.messages().first().text.contains(
            QDir::toNativeSeparators(ProgramFolder::settingsFile())));
    QVERIFY(file.remove());
    // The settings are loaded through a static call and outlive the program object. Loading again
    // after the file is gone keeps this row's values from leaking into the tests that follow in
    // the same process.
    AppSettings::load();
}

void MainWindowTest::debugPaneToggle_data() {
    // The modifiers travel as a plain int, which the test data table can hold directly, and are
    // turned back into Qt::KeyboardModifiers when the key is sent.
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("toggles");
    QTest::newRow("ctrl+alt") << int(Qt::ControlModifier | Qt::AltModifier) << true;
    QTest::newRow("ctrl only") << int(Qt::ControlModifier) << false;
    QTest::newRow("alt only") << int(Qt::AltModifier) << false;
    // The combination must match exactly: an extra Shift is enough to stop the toggle.
    QTest::newRow("ctrl+alt+shift") << int(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier) << false;
}

void MainWindowTest::debugPaneToggle() {
    QFETCH(int, modifiers);
    QFETCH(bool, toggles);
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = program.start();
    QVERIFY(w);
    QVERIFY(program.waitForFirstLoad());
    // Keys reach the window before the focused control.
    QTest::keyClick(part<QLineEdit>(w, "comparisonKeyword"), Qt::Key_I, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(part<QPlainTextEdit>(w, "debugPane")->isVisible(), toggles);
    // When the shortcut toggles the pane, the key must be consumed and leave no text in the field.
    // For the other rows the second half of the condition is true, so nothing is asked about the
    // field.
    QVERIFY(part<QLineEdit>(w, "comparisonKeyword")->text().isEmpty() || !toggles);
    if (toggles) {
        QCOMPARE(part<QPlainTextEdit>(w, "debugPane")->toPlainText(), QStringLiteral("Debug"));
        // The second press goes to the window itself rather than to the field, so the shortcut is
        // shown to work from both.
        QTest::keyClick(w, Qt::Key_I, Qt::KeyboardModifiers(modifiers));
        QVERIFY(!part<QPlainTextEdit>(w, "debugPane")->isVisible());
    }
}

void MainWindowTest::exitAsksAndCloseEnds() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = program.start();
    QVERIFY(w);
    QVERIFY(program.waitForFirstLoad());
    // The answer is queued first because the question opens inside trigger(); visibility is
    // checked as soon as that call returns. The No round comes first, since the Yes round ends
    // with the window gone.
    dialogs.expect(kHintCaption, DialogIcon::Question, "是否要退出软件?", DialogAnswer::No);
    menuAction(w, Command::Exit)->trigger();
    QVERIFY(w->isVisible());

    dialogs.expect(kHintCaption, DialogIcon::Question, "是否要退出软件?", DialogAnswer::Yes);
    menuAction(w, Command::Exit)->trigger();
    QVERIFY(!w->isVisible());
    QCOMPARE(dialogs.problems(), QString());
}

void MainWindowTest::busyPanelPlacement() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = program.start();
    QVERIFY(w);
    QVERIFY(program.waitForFirstLoad());
    // The expected positions are worked out from a window of exactly 1100 by 700, so it is taken
    // out of any maximised state before resizing. The short wait lets pending resize and layout
    // events run.
    w->showNormal();
    w->resize(1100, 700);
    QTest::qWait(20);
    OperationState& ops = startedApp().operations();
    QVERIFY(!ops.isBusy());
    // With the source list collapsed, panel 1 is centred in the window.
    ops.showPanel(OperationState::SourcePanel, "正在下载源宝贝库存数据...(0%)");
    QVERIFY(ops.isBusy());
    // With a panel of 346 by 78, x is 550 - 173 = 377 and y is 350 - 39 = 311.
    QCOMPARE(part<BusyPanel>(w, "sourceBusyPanel")->pos(), QPoint(qRound(1100 / 2.0 - 346 / 2.0), qRound(700 / 2.0 - 78 / 2.0)));
    QCOMPARE(part<BusyPanel>(w, "sourceBusyPanel")->caption(), QStringLiteral("正在下载源宝贝库存数据...(0%)"));
    ops.hidePanel(OperationState::SourcePanel);
    QVERIFY(!part<BusyPanel>(w, "sourceBusyPanel")->isVisible());
    // Panel 2 sits in the middle of the target area.
    ops.showPanel(OperationState::TargetPanel, "读取数据中...");
    // The tab widget's corner is mapped into window coordinates because the panel's position is
    // compared in that system.
    const QRect area(part<QTabWidget>(w, "targetPages")->mapTo(w, QPoint(0, 0)), part<QTabWidget>(w, "targetPages")->size());
    // Vertically the panel's top edge, not its centre, lies on the middle line: an area 600 high
    // starting at 80 gives y = 380. Horizontally it is centred by its width of 353, so an area
    // 1000 wide starting at 0 gives 323.5, rounded to 324.
    QCOMPARE(part<BusyPanel>(w, "targetBusyPanel")->y(), qRound(area.height() / 2.0) + area.top());
    QCOMPARE(part<BusyPanel>(w, "targetBusyPanel")->x(), qRound(area.width() / 2.0 - 353 / 2.0) + area.left());
    ops.hidePanel(OperationState::TargetPanel);
    QVERIFY(!part<BusyPanel>(w, "targetBusyPanel")->isVisible());
    QVERIFY(!ops.isBusy());
}

void MainWindowTest::busyPanelsFollowOperationState() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = program.start();
    QVERIFY(w);
    QVERIFY(program.waitForFirstLoad());
    bool resumed = false;
    // The resume functions are registered before the retry is scheduled, so the retry has
    // something to call. The first one sets the local flag by reference; the second has nothing to
    // do in this test.
    startedApp().operations().setFlowResume(OperationState::TargetDownloadFlow, {[&] { resumed = true; }, [] {}});
    startedApp().operations().beginOperation(OperationState::TargetPanel, "正在下载目标店铺宝贝数据...(0%)");
    QVERIFY(part<BusyPanel>(w, "targetBusyPanel")->isVisible());
    QVERIFY(startedApp().operations().isBusy());
    QCOMPARE(part<BusyPanel>(w, "targetBusyPanel")->caption(), QStringLiteral("正在下载目标店铺宝贝数据...(0%)"));

    startedApp().operations().scheduleRetry(OperationState::TargetDownloadFlow, "淘宝错误");
    QVERIFY(part<BusyPanel>(w, "targetBusyPanel")->retryLabel()->isVisible());
    // The label joins the error text and the count. It is read before the event loop runs again,
    // so the count still shows its starting value of 10.
    QCOMPARE(part<BusyPanel>(w, "targetBusyPanel")->retryLabel()->text(), QStringLiteral("淘宝错误重试 = 10"));
    // qWaitFor keeps processing events while it polls, which lets the retry timer fire. The resume
    // has to arrive within 3000 ms.
    QVERIFY(QTest::qWaitFor([&] { return resumed; }, 3000));
    QVERIFY(!part<BusyPanel>(w, "targetBusyPanel")->retryLabel()->isVisible());
    // Resuming removes only the retry label. The panel stays, because the operation is still going
    // on until it finishes or is cancelled.
    QVERIFY(part<BusyPanel>(w, "targetBusyPanel")->isVisible());

    // "取消" sets the flag and hides its panel; the operation stops at its next step.
    QTest::mouseClick(part<BusyPanel>(w, "targetBusyPanel")->cancelButton(), Qt::LeftButton);
    QVERIFY(startedApp().operations().cancelRequested());
    QVERIFY(!part<BusyPanel>(w, "targetBusyPanel")->isVisible());
    QVERIFY(!startedApp().operations().isBusy());
    QCOMPARE(dialogs.problems(), QString());
}

void MainWindowTest::versionRecord() {
    // The version is read from the test's own executable, so that binary has to carry the same
    // version record as the one expected here.
    QCOMPARE(ReadProgramVersion(QCoreApplication::applicationFilePath()), QStringLiteral("3.7.1.7"));
    QTemporaryFile plain;
    QVERIFY(plain.open());
    // The bytes imitate a record, but its value "abc" is not a version number, so finding the
    // marker alone must not be enough.
    plain.write("no version record in here \x01ORVELLO-FILE-VERSION=abc\x02");
    plain.close();
    // close() writes the buffered bytes but keeps the temporary file, which Qt deletes when the
    // object is destroyed, so the name can still be read here. An unusable record and a missing
    // file both read as "0".
    QCOMPARE(ReadProgramVersion(plain.fileName()), QStringLiteral("0"));
    QCOMPARE(ReadProgramVersion("/nonexistent/Orvello"), QStringLiteral("0"));
}

// An entry that opens a dialog keeps the pointer's leave from the button; closing the menu with
// the pointer elsewhere must not leave the button drawn as hovered.
void MainWindowTest::menuButtonLeavesHoverWhenItsMenuCloses() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = program.start();
    QVERIFY(w);
    QVERIFY(program.waitForFirstLoad());
    QToolButton* button = part<QToolButton>(w, "sourceToolsButton");
    // The hover flag is set by hand because no real enter event arrives, and it is the value
    // underMouse() returns. The pointer is then placed 200 pixels beyond the button in both
    // directions, so the flag and the real position disagree until the menu closes.
    button->setAttribute(Qt::WA_UnderMouse, true);
    QCursor::setPos(button->mapToGlobal(QPoint(button->width() + 200, button->height() + 200)));
    button->menu()->popup(button->mapToGlobal(QPoint(0, button->height())));
    button->menu()->hide();
    QVERIFY(!button->underMouse());

    // Closed with the pointer still on the button (a second click on it): still hovered.
    button->setAttribute(Qt::WA_UnderMouse, true);
    // This half rules out simply clearing the flag on every close: with the pointer at the
    // button's centre the hover must survive.
    QCursor::setPos(button->mapToGlobal(button->rect().center()));
    button->menu()->popup(button->mapToGlobal(QPoint(0, button->height())));
    button->menu()->hide();
    QVERIFY(button->underMouse());
}

// Creates the application object and runs the slots in declaration order. The moc output is
// included below because the Q_OBJECT class is defined in this source file rather than in a
// header.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
