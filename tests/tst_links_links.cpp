// The link window driven as a person would: groups, filters, check marks, moving, deleting,
// copying, exporting, sorting, colours, and how the main window opens it.
#include "common/AppInfo.h"
#include "support/WindowParts.h"
#include "common/Clock.h"
#include "app/MainWindow.h"
#include "widgets/Theme.h"
#include "fixtures/LinkWindowFixture.h"
#include "links/ui/LinkListsController.h"
#include "links/ui/MoveToGroupDialog.h"
#include "store/ParameterStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QAbstractItemView>
#include <QPushButton>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {
// Caption of the scripted messages in these tests, apart from the export failure, which comes
// under the application title.
const QString kHint = QStringLiteral("提示");

// Reads the group names of one mode directly from the store, in key order, which is the order of
// creation. A renamed group therefore keeps its place in the compared lists.
QStringList storedGroups(int tag) {
    QStringList names;
    QSqlQuery query =
        runSql(appDb(), QStringLiteral("select GroupName from TB_Groups where Tag=? order by Uniqid"), {tag});
    while (query.next())
        names << query.value(0).toString();
    return names;
}

// Splits an exported file into lines after decoding it as GBK. A failure comes back as a one-line
// list with the reason, so the caller's QCOMPARE prints it beside the expected lines.
QStringList fileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<cannot read>")};
    QString text = QStringDecoder("GBK").decode(file.readAll());
    // The last line of an export needs its line end too; a file without it does not pass for a
    // complete one.
    if (!text.endsWith(QStringLiteral("\r\n")))
        return {QStringLiteral("<no CR LF at the end>")};
    // Without this the split would add an empty line after the final CR LF.
    text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}
} // namespace

// Stands in for the system's browser.
class BrowserStandIn : public QObject {
    Q_OBJECT
public:
    // Addresses in the order they were handed over.
    QList<QUrl> opened;
public slots:
    // Qt calls this slot by its name, so it must match the "open" given to setUrlHandler.
    void open(const QUrl& url) { opened << url; }
};

// Each slot is a test with a store and window of its own, so they can run in any order or alone.
// Most drive the window through LinkWindowHarness; only the main window test starts the whole
// program.
class SourceLinksTest : public QObject {
    Q_OBJECT
private slots:
    void groupNamesArePerMode();
    void deletingGroupsTakesTheirLinksOfThatModeOnly();
    void storedFilterAndGroupChecks();
    void groupNamesWithCommas();
    void listFilters_data();
    void listFilters();
    void onlyLinksMissingInOtherMode_data();
    void onlyLinksMissingInOtherMode();
    void saveKeepsRowsFilteredOut();
    void moveToGroup();
    void deleteSelected_data();
    void deleteSelected();
    void copyAndExport();
    void openPageHandsTheFirstSelectedAddressToTheBrowser();
    void sortingAndRowColours();
    void cancelDuringReloadKeepsRowsSoFar();
    void mainWindowOpensOneWindowPerMode();
    void screenshots();
};

// Walks through creating and renaming groups, first in the source window, then in the target
// window. A name has to be unique within its mode only.
void SourceLinksTest::groupNamesArePerMode() {
    ScriptedDialogs script;
    DialogRecorder dialogs(script);
    LinkWindowHarness h;
    QVERIFY(h.storeOpened());
    QVERIFY(h.open(0));

    // Expectations are queued in the order the dialogs will come up: first the input, then the
    // message that answers it.
    script.expectInput(QStringLiteral("夏装"))
        .expect(kHint, DialogIcon::Information, QStringLiteral("新建组完成,请确认."));
    QVERIFY(h.trigger("newGroupAction"));
    QCOMPARE(dialogs.inputs.last().caption, QStringLiteral("新建组"));
    QCOMPARE(dialogs.inputs.last().prompt, QStringLiteral("请输入新组名:"));
    QCOMPARE(h.groups()->groups(), QStringList{QStringLiteral("夏装")});
    // A new group is listed but not ticked, so it does not change what the window shows.
    QVERIFY(h.groups()->checkedNames().isEmpty());

    // The next four answers belong to the four triggers in the loop below: a name already there,
    // an empty name, a cancelled box without any message, and a good name.
    script.expectInput(QStringLiteral("夏装"))
        .expect(kHint, DialogIcon::Warning, QStringLiteral("\"夏装\"该组已存在,请重新输入组名."));
    script.expectInput(QStringLiteral(""))
        .expect(kHint, DialogIcon::Warning, QStringLiteral("新建失败,组名不能为空."));
    script.expectInput(std::nullopt);
    script.expectInput(QStringLiteral("冬装"))
        .expect(kHint, DialogIcon::Information, QStringLiteral("新建组完成,请确认."));
    // Each pass uses up one scripted input together with the message attached to it, if there is
    // one.
    for (int i = 0; i < 4; ++i)
        QVERIFY(h.trigger("newGroupAction"));
    QCOMPARE(storedGroups(0), (QStringList{QStringLiteral("夏装"), QStringLiteral("冬装")}));

    // The target links have their own groups: the same name is welcome there.
    QVERIFY(h.open(1));
    // A new store comes with this one group for the target links.
    QCOMPARE(h.groups()->groups(), QStringList{QStringLiteral("默认组")});
    QCOMPARE(h.groups()->checkedNames(), QStringList{QStringLiteral("默认组")}); // the delivered filter
    // Unticks the default group, so that the first rename below finds nothing checked. The groups
    // begin at kFirstGroupRow because the entries 0 and 1 are "全选" and "取消全选".
    h.groups()->clickEntry(CheckedGroupBox::kFirstGroupRow);
    script.expectInput(QStringLiteral("夏装"))
        .expect(kHint, DialogIcon::Information, QStringLiteral("新建组完成,请确认."));
    QVERIFY(h.trigger("newGroupAction"));
    QCOMPARE(storedGroups(1), (QStringList{QStringLiteral("默认组"), QStringLiteral("夏装")}));

    // Renaming needs a checked group and takes the first one.
    script.expect(kHint, DialogIcon::Warning, QStringLiteral("请选择组.(如果选择多组,将以第一个组为准)"));
    QVERIFY(h.trigger("renameGroupAction"));
    // Ticks both groups. The default group stands first in the list, so it is the one the renames
    // below act on.
    h.groups()->clickEntry(CheckedGroupBox::kFirstGroupRow);
    h.groups()->clickEntry(CheckedGroupBox::kFirstGroupRow + 1);
    QCOMPARE(GetParameter(Parameter::TargetLinkGroups), QStringLiteral("默认组,夏装"));
    // Within the same mode a rename to an existing name is refused, just as for a new group.
    script.expectInput(QStringLiteral("夏装"))
        .expect(kHint, DialogIcon::Warning, QStringLiteral("\"夏装\"该组已存在,请重新输入组名."));
    QVERIFY(h.trigger("renameGroupAction"));
    QCOMPARE(dialogs.inputs.last().caption, QStringLiteral("修改组名:\"默认组\""));
    QCOMPARE(dialogs.inputs.last().initial, QStringLiteral("默认组"));
    // To the name of a source group: allowed, and the source group stays as it was.
    script.expectInput(QStringLiteral("冬装"))
        .expect(kHint, DialogIcon::Information, QStringLiteral("修改组名完成,请确认."));
    QVERIFY(h.trigger("renameGroupAction"));
    QCOMPARE(storedGroups(1), (QStringList{QStringLiteral("冬装"), QStringLiteral("夏装")}));
    // Both modes now have a group "冬装", and the source groups are the same as before the rename.
    QCOMPARE(storedGroups(0), (QStringList{QStringLiteral("夏装"), QStringLiteral("冬装")}));
    // The stored filter is not rewritten, so the renamed group comes back unchecked.
    QCOMPARE(h.groups()->checkedNames(), QStringList{QStringLiteral("夏装")});
    // Unchanged or cancelled: nothing.
    script.expectInput(QStringLiteral("夏装")).expectInput(std::nullopt);
    // "夏装" is now the only checked group. The first pass enters its own name and the second is
    // cancelled; neither may bring up a message.
    QVERIFY(h.trigger("renameGroupAction"));
    QVERIFY(h.trigger("renameGroupAction"));
    QVERIFY2(script.problems().isEmpty(), qPrintable(script.problems()));
}

// Groups are deleted by name, and the name "甲" exists in both modes, so this checks that the mode
// limits both the groups and the links that go.
void SourceLinksTest::deletingGroupsTakesTheirLinksOfThatModeOnly() {
    ScriptedDialogs script;
    LinkWindowHarness h;
    QVERIFY(h.storeOpened());
    const qint64 a0 = addGroup(QStringLiteral("甲"), 0);
    const qint64 b0 = addGroup(QStringLiteral("乙"), 0);
    // The target group with the same name, whose link 21 must survive.
    const qint64 a1 = addGroup(QStringLiteral("甲"), 1);
    addLink({.tag = 0, .group = a0, .numIid = QStringLiteral("11")});
    addLink({.tag = 0, .group = a0, .numIid = QStringLiteral("12")});
    addLink({.tag = 0, .group = b0, .numIid = QStringLiteral("13")});
    addLink({.tag = 1, .group = a1, .numIid = QStringLiteral("21")});
    QVERIFY(h.open(0));

    // Nothing is checked in a source window opened on a new store, so the tool can only ask for a
    // group.
    script.expect(kHint, DialogIcon::Warning, QStringLiteral("请选择组."));
    QVERIFY(h.trigger("deleteGroupAction"));

    h.groups()->setCheckedNames({QStringLiteral("甲")});
    // The checked name is part of the question, which also says that the contents of the group go
    // with it.
    const QString question =
        QStringLiteral("是否要删除所选组:\"甲\"\r\n\r\n注意:删除组将会删除该组下所有人员,是否继续?");
    // Answered no first: the three source links must still be there before the same question is
    // answered yes.
    script.expect(kHint, DialogIcon::Warning, question, DialogAnswer::No);
    QVERIFY(h.trigger("deleteGroupAction"));
    QCOMPARE(linkColumn(0, QStringLiteral("num_iid")).size(), 3);

    script.expect(kHint, DialogIcon::Warning, question, DialogAnswer::Yes)
        .expect(kHint, DialogIcon::Information, QStringLiteral("删除组完成,请确认."));
    QVERIFY(h.trigger("deleteGroupAction"));
    // Links 11 and 12 belonged to the deleted group; 13 is in the other source group.
    QCOMPARE(linkColumn(0, QStringLiteral("num_iid")), QStringList{QStringLiteral("13")});
    QCOMPARE(linkColumn(1, QStringLiteral("num_iid")), QStringList{QStringLiteral("21")});
    QCOMPARE(storedGroups(0), QStringList{QStringLiteral("乙")});
    QCOMPARE(storedGroups(1), (QStringList{QStringLiteral("默认组"), QStringLiteral("甲")}));
    QCOMPARE(h.groups()->groups(), QStringList{QStringLiteral("乙")});
    // The list has been brought up to date without a click on the search button.
    QCOMPARE(h.shownIds(), QStringList{QStringLiteral("13")});
    QVERIFY2(script.problems().isEmpty(), qPrintable(script.problems()));
}

// Follows the ticked groups between the list box, the stored parameter and the shown links,
// including ticks made with the mouse in the open list.
void SourceLinksTest::storedFilterAndGroupChecks() {
    ScriptedDialogs script;
    LinkWindowHarness h;
    QVERIFY(h.storeOpened());
    const qint64 a = addGroup(QStringLiteral("甲"), 0);
    const qint64 b = addGroup(QStringLiteral("乙"), 0);
    addGroup(QStringLiteral("丙"), 0);
    addLink({.tag = 0, .group = a, .numIid = QStringLiteral("11"), .outerId = QStringLiteral("A")});
    addLink({.tag = 0, .group = b, .numIid = QStringLiteral("12"), .outerId = QStringLiteral("B")});
    // The middle name has no group any more. Reading the filter skips it and still ticks the names
    // on both sides.
    SetParameter(Parameter::SourceLinkGroups, QStringLiteral("甲,早已删除的组,乙"));

    QVERIFY(h.open(0));
    QCOMPARE(h.groups()->checkedNames(), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    QCOMPARE(h.shownIds(), (QStringList{QStringLiteral("11"), QStringLiteral("12")}));

    // A change of the check marks is stored at once; the list follows at the next search.
    h.groups()->clickEntry(CheckedGroupBox::kFirstGroupRow + 1); // 乙 off
    QCOMPARE(GetParameter(Parameter::SourceLinkGroups), QStringLiteral("甲"));
    // Still both links: unticking "乙" has stored the filter but not reloaded the rows.
    QCOMPARE(h.shownIds().size(), 2);
    // Created after the window opened, so it counts only the reload started by the search button.
    QSignalSpy listed(h.window.get(), &LinkListDialog::dataListed);
    h.child<QPushButton>("searchButton")->click();
    // Checked right after the click without waiting, so the reload must be finished when click()
    // returns.
    QCOMPARE(listed.size(), 1);
    QCOMPARE(h.shownIds(), QStringList{QStringLiteral("11")});

    h.groups()->clickEntry(0); // 全选
    // The stored names follow the order of the groups in the list, joined by commas.
    QCOMPARE(GetParameter(Parameter::SourceLinkGroups), QStringLiteral("甲,乙,丙"));
    h.groups()->clickEntry(1); // 取消全选
    QCOMPARE(GetParameter(Parameter::SourceLinkGroups), QString());
    QCOMPARE(h.groups()->checkedText(), QString());

    // The release of the press that opened the list is not a click on the entry under the pointer;
    // a press and release inside the open list is.
    h.window->show();
    // The popup has to be open for its entries to have a place on the screen to aim at.
    h.groups()->showPopup();
    QWidget* entries = h.groups()->view()->viewport();
    const QPoint onSelectAll = h.groups()->view()->visualRect(h.groups()->model()->index(0, 0)).center();
    // A release without a press inside the list, as happens when the button that opened it is let
    // go over the first entry. Taking it for a click would tick all groups.
    QTest::mouseRelease(entries, Qt::LeftButton, {}, onSelectAll);
    QCOMPARE(h.groups()->checkedText(), QString());
    QTest::mouseClick(entries, Qt::LeftButton, {}, onSelectAll);
    QCOMPARE(h.groups()->checkedText(), QStringLiteral("甲,乙,丙"));
    h.groups()->hidePopup();
    // Clears the ticks again, so that the source filter is empty when the target window is opened
    // below.
    h.groups()->clickEntry(1);

    // The target window keeps its own filter.
    SetParameter(Parameter::TargetLinkGroups, QStringLiteral("默认组"));
    // The same window object changes over to mode 1 and must read the other parameter; the source
    // filter has to stay empty.
    QVERIFY(h.open(1));
    QCOMPARE(h.groups()->checkedNames(), QStringList{QStringLiteral("默认组")});
    QCOMPARE(GetParameter(Parameter::SourceLinkGroups), QString());
    QVERIFY2(script.problems().isEmpty(), qPrintable(script.problems()));
}

// The filter joins names by ","; a name holding one is refused, and one left from an older store
// is read whole, never as the groups its pieces name.
void SourceLinksTest::groupNamesWithCommas() {
    ScriptedDialogs script;
    LinkWindowHarness h;
    QVERIFY(h.storeOpened());
    const QString summer = QStringLiteral("夏季");
    const QString fresh = QStringLiteral("新款");
    // Equal to the two names above joined by a comma, so as a stored filter this text could mean
    // one group or two.
    const QString both = QStringLiteral("夏季,新款");
    const qint64 a = addGroup(summer, 0);
    const qint64 b = addGroup(fresh, 0);
    const qint64 c = addGroup(both, 0);
    addLink({.tag = 0, .group = a, .numIid = QStringLiteral("11")});
    addLink({.tag = 0, .group = b, .numIid = QStringLiteral("12")});
    addLink({.tag = 0, .group = c, .numIid = QStringLiteral("13")});
    // The whole name takes precedence over its pieces: only link 13 may be shown, neither 11 nor
    // 12.
    SetParameter(Parameter::SourceLinkGroups, both); // as stored when only "夏季,新款" was ticked
    QVERIFY(h.open(0));
    QCOMPARE(h.groups()->checkedNames(), QStringList{both});
    QCOMPARE(h.shownIds(), QStringList{QStringLiteral("13")});

    script.expectInput(QStringLiteral("春,秋"))
        .expect(kHint, DialogIcon::Warning, QStringLiteral("新建失败,组名不能包含\",\"."));
    QVERIFY(h.trigger("newGroupAction"));
    // The group "夏季,新款" is still checked, so the rename gets as far as the input box and is
    // refused for the new name.
    script.expectInput(QStringLiteral("春,秋"))
        .expect(kHint, DialogIcon::Warning, QStringLiteral("修改失败,组名不能包含\",\"."));
    QVERIFY(h.trigger("renameGroupAction"));
    QCOMPARE(storedGroups(0), (QStringList{summer, fresh, both}));

    // Ticking the two single groups reads back as those two, not as "夏季,新款".
    h.groups()->setCheckedNames({summer, fresh});
    h.groups()->clickEntry(CheckedGroupBox::kFirstGroupRow + 2); // "夏季,新款" on
    h.groups()->clickEntry(CheckedGroupBox::kFirstGroupRow + 2); // and off: stored
    // Going to the other mode and back makes the window read its ticks from the store again, so
    // the comparison tests the stored form and not what the list box still holds.
    QVERIFY(h.open(1));
    QVERIFY(h.open(0));
    // The plain text "夏季,新款" would come back as the third group, so the two choices must remain
    // distinguishable once stored.
    QCOMPARE(h.groups()->checkedNames(), (QStringList{summer, fresh}));

    // Ticked alone, deleting it takes that group and its links only.
    h.groups()->clickEntry(1); // 取消全选
    // Ticks only the group with the comma in its name; the round trip that follows proves the
    // stored form before anything is deleted.
    h.groups()->clickEntry(CheckedGroupBox::kFirstGroupRow + 2);
    QVERIFY(h.open(1));
    QVERIFY(h.open(0));
    QCOMPARE(h.groups()->checkedNames(), QStringList{both});
    script
        .expect(kHint, DialogIcon::Warning,
                QStringLiteral(
                    "是否要删除所选组:\"夏季,新款\"\r\n\r\n注意:删除组将会删除该组下所有人员,是否继续?"),
                DialogAnswer::Yes)
        .expect(kHint, DialogIcon::Information, QStringLiteral("删除组完成,请确认."));
    // Splitting the name at the comma here would delete the groups "夏季" and "新款" with the links 11
    // and 12 instead.
    QVERIFY(h.trigger("deleteGroupAction"));
    QCOMPARE(storedGroups(0), (QStringList{summer, fresh}));
    QCOMPARE(linkColumn(0, QStringLiteral("num_iid")),
             (QStringList{QStringLiteral("11"), QStringLiteral("12")}));
    QVERIFY2(script.problems().isEmpty(), qPrintable(script.problems()));
}

// Each row gives mode, ticked groups and keyword with the item ids expected in list order. The
// links themselves are set up in listFilters().
void SourceLinksTest::listFilters_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("shown");
    // The codes behind these ids are C_3, OA, PB and X2. Link 1002 comes last by its "X2" although
    // its code is shown empty.
    const QStringList all{"1003", "1001", "1004", "1002"}; // ordered by the downloaded code
    QTest::newRow("no group checked: every link of the mode") << 0 << QStringList{} << "" << all;
    QTest::newRow("one group") << 0 << QStringList{"A"} << "" << QStringList{"1003", "1001", "1002"};
    // The quote has to reach the query as part of the text and not end a string in it.
    QTest::newRow("keyword with a single quote") << 0 << QStringList{} << "O'Neil" << QStringList{"1001"};
    QTest::newRow("keyword in any letter case") << 0 << QStringList{} << "o'neil" << QStringList{"1001"};
    // Found through the stored word "null", which the list itself never displays for this link.
    QTest::newRow("keyword matches the stored null") << 0 << QStringList{} << "null" << QStringList{"1002"};
    QTest::newRow("keyword matches the item id") << 0 << QStringList{} << "1004" << QStringList{"1004"};
    // Only link 1003 has an address of its own with this word in it.
    QTest::newRow("keyword matches the address") << 0 << QStringList{} << "tmall" << QStringList{"1003"};
    QTest::newRow("underscore is a wildcard") << 0 << QStringList{} << "C_3" << QStringList{"1003"};
    // Group "A" exists in both modes, and link 2001 has the same title and code as 1001; only the
    // mode tells them apart.
    QTest::newRow("same group name in the target links")
        << 1 << QStringList{"A"} << "" << QStringList{"2001"};
    QTest::newRow("nothing matches") << 0 << QStringList{} << "不存在" << QStringList{};
}

// Opens the window with the row's groups ticked, enters the keyword and searches with the Enter
// key, then compares the rows and the count line.
void SourceLinksTest::listFilters() {
    QFETCH(int, mode);
    QFETCH(QStringList, checked);
    QFETCH(QString, keyword);
    QFETCH(QStringList, shown);
    ScriptedDialogs script;
    LinkWindowHarness h;
    QVERIFY(h.storeOpened());
    const qint64 a0 = addGroup(QStringLiteral("A"), 0);
    const qint64 b0 = addGroup(QStringLiteral("B"), 0);
    const qint64 a1 = addGroup(QStringLiteral("A"), 1);
    addLink({.tag = 0, .group = a0, .numIid = "1001", .title = "O'Neil 外套", .outerId = "OA"});
    addLink({.tag = 0, .group = a0, .numIid = "1002", .title = "卫衣", .outerId = "X2", .outerId2 = "null"});
    addLink({.tag = 0,
             .group = a0,
             .numIid = "1003",
             .title = "100%纯棉",
             .outerId = "C_3",
             .detailUrl = "http://detail.tmall.com/item.htm?id=1003"});
    addLink({.tag = 0, .group = b0, .numIid = "1004", .title = "裤子", .outerId = "PB"});
    addLink({.tag = 1, .group = a1, .numIid = "2001", .title = "O'Neil 外套", .outerId = "OA"});
    // Set before opening, because the window takes its ticks from the parameter of its mode when
    // it is shown.
    SetParameter(GroupFilterParameter(mode), storedText(checked.join(u',')));

    QVERIFY(h.open(mode));
    h.child<QLineEdit>("keywordEdit")->setText(keyword);
    // Set up after the window's first load, so exactly one signal is due, from the Enter key.
    QSignalSpy listed(h.window.get(), &LinkListDialog::dataListed);
    QTest::keyClick(h.child<QLineEdit>("keywordEdit"), Qt::Key_Return); // Enter searches
    QCOMPARE(listed.size(), 1);
    QCOMPARE(h.shownIds(), shown);
    // The first number in the count line covers all links of the mode, filtered or not. For the
    // keyword "null" in mode 0 it reads 4 in total and 1 shown.
    const int stored = mode == 0 ? 4 : 1;
    QCOMPARE(h.child<QLabel>("statusLine")->text(),
             QStringLiteral(" 共 %1 项  ,  当前显示%2 项").arg(stored).arg(shown.size()));
    // The row is there only when the filter lets link 1002 through. Its "null" must appear as an
    // empty cell, while a link added without a status reads as on sale.
    if (QTreeWidgetItem* nullCode = h.rowOf("1002")) {
        QCOMPARE(nullCode->text(MainCodeColumn), QString());
        QCOMPARE(nullCode->text(StatusColumn), QStringLiteral("销售中"));
    }
    QVERIFY2(script.problems().isEmpty(), qPrintable(script.problems()));
}

// The rows are listed by downloaded code, but the comparison between the modes uses the code in
// effect, where a custom code replaces the downloaded one.
void SourceLinksTest::onlyLinksMissingInOtherMode_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("onlyMissing");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("source, all") << 0 << false << QStringList{"s3", "s1", "s2", "s5", "s4"};
    // D1 has no partner, and s3 has no code at all. A link without a code counts as missing even
    // though t4 on the other side has none either.
    QTest::newRow("source, missing in target") << 0 << true << QStringList{"s3", "s5"};
    QTest::newRow("target, all") << 1 << false << QStringList{"t4", "t1", "t5", "t3", "t2"};
    // t1 drops out because "a1" matches "A1" in any letter case. t2 and t5 drop out through their
    // custom codes C1 and B1, though zz and Q match nothing.
    QTest::newRow("target, missing in source") << 1 << true << QStringList{"t4", "t3"};
}

// Fills both modes with codes that partly match, then compares the list with the box off or on.
void SourceLinksTest::onlyLinksMissingInOtherMode() {
    QFETCH(int, mode);
    QFETCH(bool, onlyMissing);
    QFETCH(QStringList, shown);
    ScriptedDialogs script;
    LinkWindowHarness h;
    QVERIFY(h.storeOpened());
    const qint64 g0 = addGroup(QStringLiteral("源"), 0);
    const qint64 g1 = addGroup(QStringLiteral("目标"), 1);
    // Source codes: A1, B1, '', C1 (custom over X), D1. Target codes: A1, C1 (custom over zz), T3, '', B1
    // (custom over Q).
    addLink({.tag = 0, .group = g0, .numIid = "s1", .outerId = "A1"});
    addLink({.tag = 0, .group = g0, .numIid = "s2", .outerId = "B1"});
    addLink({.tag = 0, .group = g0, .numIid = "s3"});
    // A custom code on both sides: s4 and t2 meet at C1, while X and zz have nothing in common.
    addLink({.tag = 0, .group = g0, .numIid = "s4", .outerId = "X", .outerId2 = "C1"});
    addLink({.tag = 0, .group = g0, .numIid = "s5", .outerId = "D1"});
    addLink({.tag = 1, .group = g1, .numIid = "t1", .outerId = "a1"});
    addLink({.tag = 1, .group = g1, .numIid = "t2", .outerId = "zz", .outerId2 = "C1"});
    addLink({.tag = 1, .group = g1, .numIid = "t3", .outerId = "T3"});
    addLink({.tag = 1, .group = g1, .numIid = "t4"});
    addLink({.tag = 1, .group = g1, .numIid = "t5", .outerId = "Q", .outerId2 = "B1"});
    // The delivered filter ticks only the default group, and these links are in another one, so
    // without this the target list would leave them out.
    SetParameter(Parameter::TargetLinkGroups, QStringLiteral(""));

    QVERIFY(h.open(mode));
    QCheckBox* box = h.child<QCheckBox>("otherModeMissingBox");
    QVERIFY(!box->isChecked());
    // The caption names the opposite side, so it has to change with the mode.
    QCOMPARE(box->text(), mode == 0
                              ? QStringLiteral("显示[配置目标店铺下载源]没有的宝贝-以主商家编码关联判断")
                              : QStringLiteral("显示[配置源下载源]没有的宝贝-以主商家编码关联判断"));
    if (onlyMissing) {
        QSignalSpy listed(h.window.get(), &LinkListDialog::dataListed);
        // Ticking the box starts the reload by itself, without the search button.
        box->click(); // clicking reloads
        QCOMPARE(listed.size(), 1);
    }
    QCOMPARE(h.shownIds(), shown);
    // Every showing starts with the box off.
    QVERIFY(h.open(mode));
    // Holds after the rows that ticked it as well: opening the window again resets the box.
    QVERIFY(!box->isChecked());
    QVERIFY2(script.problems().isEmpty(), qPrintable(script.problems()));
}

// Saving writes the check marks of the listed rows only. Links hidden by the group filter must
// keep what is stored for them.
void SourceLinksTest::saveKeepsRowsFilteredOut() {
    ScriptedDialogs script;
    LinkWindowHarness h;
    QVERIFY(h.storeOpened());
    const qint64 a = addGroup(QStringLiteral("A"), 0);
    const qint64 b = addGroup(QStringLiteral("B"), 0);
    const qint64 a1 = addLink({.tag = 0, .group = a, .numIid = "a1", .outerId = "1", .checked = true});
    const qint64 a2 = addLink({.tag = 0, .group = a, .numIid = "a2", .outerId = "2", .checked = false});
    const qint64 a3 = addLink({.tag = 0, .group = a, .numIid = "a3", .outerId = "3", .checked = true});
    // b1 and b2 have opposite marks, so a save that set all hidden links one way or the other
    // would show up.
    const qint64 b1 = addLink({.tag = 0, .group = b, .numIid = "b1", .checked = false});
    const qint64 b2 = addLink({.tag = 0, .group = b, .numIid = "b2", .checked = true});
    // Only group A is listed, which leaves b1 and b2 without rows when the save button is pressed.
    SetParameter(Parameter::SourceLinkGroups, QStringLiteral("A"));
    QVERIFY(h.open(0));
    QCOMPARE(h.shownIds(), (QStringList{"a1", "a2", "a3"}));
    QCOMPARE(h.rowOf("a2")->checkState(0), Qt::Unchecked);

    h.rowOf("a1")->setCheckState(0, Qt::Unchecked);
    h.rowOf("a2")->setCheckState(0, Qt::Checked);
    script.expect(kHint, DialogIcon::Information, QStringLiteral("保存配置下载源完成,请确认"));
    h.child<QPushButton>("saveButton")->click();
    // Queries the store at each call, so the same lambda serves before and after later changes.
    auto stored = [](qint64 id) { return linkValue(id, QStringLiteral("bCheck")).toInt(); };
    // a1 and a2 have changed places, a3 was listed but not touched, and the hidden b1 and b2 are
    // as they were added.
    QCOMPARE((QList<int>{stored(a1), stored(a2), stored(a3), stored(b1), stored(b2)}),
             (QList<int>{0, 1, 1, 0, 1}));

    // Selection-wide and list-wide check marks change the rows, not the store, until saved.
    h.select({"a2", "a3"});
    QVERIFY(h.trigger("uncheckSelectedAction"));
    QCOMPARE(h.rowOf("a1")->checkState(0), Qt::Unchecked);
    QCOMPARE(h.rowOf("a3")->checkState(0), Qt::Unchecked);
    // The click may turn the box on or off depending on its state, so the rows are compared with
    // whatever it shows afterwards.
    h.child<QCheckBox>("checkAllBox")->click();
    for (QTreeWidgetItem* row : h.list()->allRows())
        QCOMPARE(row->checkState(0),
                 h.child<QCheckBox>("checkAllBox")->isChecked() ? Qt::Checked : Qt::Unchecked);
    // The row of a3 has changed twice since the save, but the store still has the mark saved then.
    QCOMPARE(stored(a3), 1);
    QVERIFY2(script.problems().isEmpty(), qPrintable(script.problems()));
}

// Moves two of three target links through the dialog and checks the offered groups, the question,
// the stored groups and the reload.
void SourceLinksTest::moveToGroup() {
    ScriptedDialogs script;
    LinkWindowHarness h;
    QVERIFY(h.storeOpened());
    // A source group, which must not turn up among the groups offered for target links.
    addGroup(QStringLiteral("源组"), 0);
    // The default target group; it is ticked by the delivered filter, so the three links are
    // listed on opening.
    const qint64 home =
        scalarSql(appDb(), QStringLiteral("select Uniqid from TB_Groups where Tag=1")).toLongLong();
    const qint64 other = addGroup(QStringLiteral("新组"), 1);
    const qint64 t1 = addLink({.tag = 1, .group = home, .numIid = "t1", .outerId = "1"});
    const qint64 t2 = addLink({.tag = 1, .group = home, .numIid = "t2", .outerId = "2"});
    const qint64 t3 = addLink({.tag = 1, .group = home, .numIid = "t3", .outerId = "3"});
    QVERIFY(h.open(1));

    script.expect(kHint, DialogIcon::Warning, QStringLiteral("请选择要移动到组的项"));
    QVERIFY(h.trigger("moveToGroupAction"));

    h.select({"t1", "t3"});
    QStringList offered;
    bool dialogSeen = false;
    // The trigger below does not return while the modal dialog is open. The timer is therefore
    // started first and fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<MoveToGroupDialog*>(QApplication::activeModalWidget());
        // If some other window or none is up, the lambda leaves and dialogSeen stays false, which
        // fails the test further down.
        if (!dialog)
            return;
        dialogSeen = true;
        auto* groups = dialog->findChild<QComboBox*>(QStringLiteral("groupBox"));
        for (int i = 0; i < groups->count(); ++i)
            offered << groups->itemText(i);
        QCOMPARE(groups->currentIndex(), 0);
        // Entry 1 is the new group; entry 0, chosen when the dialog opens, is the group the links
        // are already in.
        groups->setCurrentIndex(1);
        // Scripted before the OK click, because question and message both come up while that click
        // is handled.
        script
            .expect(kHint, DialogIcon::Question, QStringLiteral("确定要将所选的 2 项移动到组\"新组\" 吗?"),
                    DialogAnswer::Yes)
            .expect(kHint, DialogIcon::Information, QStringLiteral("完成移动到组,共移动 2 项，请确认."));
        dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        // A dialog still open after OK would keep the trigger below from returning.
        if (dialog->isVisible())
            dialog->reject();
    });
    QSignalSpy listed(h.window.get(), &LinkListDialog::dataListed);
    QVERIFY(h.trigger("moveToGroupAction"));
    QVERIFY(dialogSeen);
    QCOMPARE(offered, (QStringList{QStringLiteral("默认组"), QStringLiteral("新组")}));
    QCOMPARE(linkValue(t1, "uGroup").toLongLong(), other);
    // t2 lies between the two moved rows and was not selected, so it stays in its group.
    QCOMPARE(linkValue(t2, "uGroup").toLongLong(), home);
    QCOMPARE(linkValue(t3, "uGroup").toLongLong(), other);
    // One reload for the whole move, not one for each link.
    QCOMPARE(listed.size(), 1);
    QVERIFY2(script.problems().isEmpty(), qPrintable(script.problems()));
}

// The question names the address for a single link and gives the count for several.
void SourceLinksTest::deleteSelected_data() {
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("one row names its address")
        << QStringList{"2"} << "是否要删除: http://item.taobao.com/item.htm?id=2" << true
        << QStringList{"1", "3"};
    QTest::newRow("several rows are counted")
        << QStringList{"1", "3"} << "是否要删除选中的 2 个项?" << true << QStringList{"2"};
    QTest::newRow("answered no") << QStringList{"1", "3"} << "是否要删除选中的 2 个项?" << false
                                 << QStringList{"1", "2", "3"};
    // Neither the question nor the answer is looked at here, as an empty selection leads to a
    // warning instead.
    QTest::newRow("nothing selected") << QStringList{} << "" << false << QStringList{"1", "2", "3"};
}

// Deletes the selected links and compares both the store and the list with the ids that should be
// left.
void SourceLinksTest::deleteSelected() {
    QFETCH(QStringList, selected);
    QFETCH(QString, question);
    QFETCH(bool, yes);
    QFETCH(QStringList, left);
    ScriptedDialogs script;
    LinkWindowHarness h;
    QVERIFY(h.storeOpened());
    const qint64 g = addGroup(QStringLiteral("组"), 0);
    // The code equals the id, so the list order matches the order of adding and one expected list
    // serves for both comparisons.
    for (const char* id : {"1", "2", "3"})
        addLink({.tag = 0, .group = g, .numIid = id, .outerId = id});
    QVERIFY(h.open(0));
    h.select(selected);
    if (selected.isEmpty())
        script.expect(kHint, DialogIcon::Warning, QStringLiteral("请选择要删除的项"));
    else
        script.expect(kHint, DialogIcon::Question, question, yes ? DialogAnswer::Yes : DialogAnswer::No);
    QVERIFY(h.trigger("deleteSelectedAction"));
    QCOMPARE(linkColumn(0, QStringLiteral("num_iid")), left);
    QCOMPARE(h.shownIds(), left);
    QVERIFY2(script.problems().isEmpty(), qPrintable(script.problems()));
}

// Covers the copy tools, both exports and the ways an export can end without a file.
void SourceLinksTest::copyAndExport() {
    ScriptedDialogs script;
    DialogRecorder dialogs(script);
    LinkWindowHarness h;
    QVERIFY(h.storeOpened());
    // The suggested file names contain the time; with the clock held at 2026-01-02 03:04:05 they
    // end in 20260102030405.
    Clock::setFixed(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    const qint64 g = addGroup(QStringLiteral("组"), 0);
    addLink({.tag = 0,
             .group = g,
             .numIid = "1",
             .title = "加厚外套,男款 \"冬季\"",
             .outerId = "A1",
             .nick = "织语",
             .status = "instock"});
    addLink({.tag = 0, .group = g, .numIid = "2", .title = "卫衣", .outerId = "", .nick = "织语"});
    addLink({.tag = 0, .group = g, .numIid = "3", .title = "裤子", .outerId = "C3", .outerId2 = "null"});
    QVERIFY(h.open(0));
    // Order by downloaded code: link 2 has none and comes first, then A1, then C3.
    QCOMPARE(h.shownIds(), (QStringList{"2", "1", "3"}));

    h.select({"1", "3"});
    // Known content to begin with, so the first copy must really replace it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QVERIFY(h.trigger("copyItemIdAction"));
    // Several values are joined by CR LF, with no line end after the last.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1\r\n3"));
    QVERIFY(h.trigger("copyUrlAction"));
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("http://item.taobao.com/item.htm?id=1\r\nhttp://item.taobao.com/item.htm?id=3"));
    // Row 3's code shows empty: nothing to copy leaves the clipboard alone.
    h.select({"3"});
    QVERIFY(h.trigger("copyCodeAction"));
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("http://item.taobao.com/item.htm?id=1\r\nhttp://item.taobao.com/item.htm?id=3"));

    QTemporaryDir dir;
    // Given without an extension: the export is expected to add ".csv" itself, as the read below
    // shows.
    const QString selectedFile = dir.filePath(QStringLiteral("selected"));
    h.select({"1", "3"});
    script.expectSaveFile(selectedFile);
    QVERIFY(h.trigger("exportSelectedAction"));
    QCOMPARE(dialogs.suggestedNames.last(), QStringLiteral("urlExport20260102030405"));
    // No title line and no message; the comma title stays one field.
    QCOMPARE(
        fileLines(selectedFile + QStringLiteral(".csv")),
        (QStringList{"A1,1,\"加厚外套,男款 \"\"冬季\"\"\",http://item.taobao.com/item.htm?id=1,已下架,织语",
                     ",3,裤子,http://item.taobao.com/item.htm?id=3,销售中,"}));

    // This name already ends in ".csv" and must be used as it is.
    const QString allFile = dir.filePath(QStringLiteral("all.csv"));
    script.expectSaveFile(allFile).expect(kHint, DialogIcon::Information,
                                          QStringLiteral("完成导出列表数据,请确认"));
    // Takes all rows in list order whatever is selected, and unlike the export of the selection it
    // writes a title line and ends with a message. Row 3 starts and ends with a comma because its
    // code is shown empty and it has no seller name.
    QVERIFY(h.trigger("exportAllAction"));
    QCOMPARE(dialogs.suggestedNames.last(), QStringLiteral("sExport20260102030405"));
    QCOMPARE(
        fileLines(allFile),
        (QStringList{"主商家编码,宝贝数字ID,宝贝名称,宝贝链接地址(URL),宝贝状态,卖家昵称",
                     ",2,卫衣,http://item.taobao.com/item.htm?id=2,销售中,织语",
                     "A1,1,\"加厚外套,男款 \"\"冬季\"\"\",http://item.taobao.com/item.htm?id=1,已下架,织语",
                     ",3,裤子,http://item.taobao.com/item.htm?id=3,销售中,"}));

    // Cancelling the save dialog writes nothing and says nothing; a file that cannot be written
    // is reported without the done message.
    script.expectSaveFile(QString());
    QVERIFY(h.trigger("exportAllAction"));
    // The folder does not exist, so the file cannot be opened for writing. The empty prefix leaves
    // the text of the error message open.
    script.expectSaveFile(dir.filePath(QStringLiteral("no/such/folder/x.csv")))
        .expectPrefix(kAppTitle, DialogIcon::Error, QString());
    QVERIFY(h.trigger("exportAllAction"));
    // The clock is shared by the whole program, so the real time is restored for the tests that
    // follow.
    Clock::setFixed(std::nullopt);
    QVERIFY2(script.problems().isEmpty(), qPrintable(script.problems()));
}

void SourceLinksTest::openPageHandsTheFirstSelectedAddressToTheBrowser() {
    ScriptedDialogs script;
    LinkWindowHarness h;
    QVERIFY(h.storeOpened());
    BrowserStandIn browser;
    // "file" is registered too, so that a file address handed over by mistake would land in the
    // list and be noticed.
    for (const char* scheme : {"http", "https", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &browser, "open");
    const qint64 g = addGroup(QStringLiteral("组"), 0);
    addLink({.tag = 0, .group = g, .numIid = "1", .outerId = "1"});
    addLink({.tag = 0,
             .group = g,
             .numIid = "2",
             .outerId = "2",
             .detailUrl = "https://detail.tmall.com/item.htm?id=2"});
    // A stored address need not be a web page; this one must be held back.
    addLink({.tag = 0, .group = g, .numIid = "3", .outerId = "3", .detailUrl = "file:///bin/sh"});
    QVERIFY(h.open(0));

    QVERIFY(h.trigger("openPageAction")); // nothing selected: nothing opens
    // Link 2 is named first, but link 1 is higher in the list, and the position in the list
    // decides which one opens.
    h.select({"2", "1"});
    QVERIFY(h.trigger("openPageAction"));
    h.select({"3"});
    QVERIFY(h.trigger("openPageAction")); // a stored address that is no web page is never handed over
    // Done before the comparison: a failing QCOMPARE leaves the function, and the handlers would
    // then point to a destroyed local object.
    for (const char* scheme : {"http", "https", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    // Three triggers, one address: nothing for the empty selection, one for two selected links,
    // and nothing for the file address.
    QCOMPARE(browser.opened, QList<QUrl>{QUrl(QStringLiteral("http://item.taobao.com/item.htm?id=1"))});
    QVERIFY2(script.problems().isEmpty(), qPrintable(script.problems()));
}

// Checks sorting by header click and the cycle of row colours, which only the source window has.
void SourceLinksTest::sortingAndRowColours() {
    ScriptedDialogs script;
    LinkWindowHarness h;
    QVERIFY(h.storeOpened());
    const qint64 g0 = addGroup(QStringLiteral("源"), 0);
    const qint64 g1 = addGroup(QStringLiteral("目标"), 1);
    // Codes in mixed letter case and out of order. The item ids are built from them, so sorting by
    // either column gives the same sequence.
    for (const char* code : {"b", "A", "c", "B2", "a0", "C1", "d"})
        addLink({.tag = 0, .group = g0, .numIid = QString::fromLatin1(code) + "-id", .outerId = code});
    addLink({.tag = 1, .group = g1, .numIid = "t", .outerId = "T"});
    QVERIFY(h.open(0));
    // Eight positions go once round the six colours and beyond: position 6 has the first colour
    // again.
    for (int i = 0; i < 8; ++i)
        QCOMPARE(h.window->rowColour(i), Theme::RowCycle[i % 6]);

    // The code column from top to bottom, as it is at the time of the call.
    auto codes = [&] {
        QStringList texts;
        for (QTreeWidgetItem* row : h.list()->allRows())
            texts << row->text(MainCodeColumn);
        return texts;
    };
    // Letter case does not count; a plain comparison of characters would put A, B2 and C1 before
    // the small letters.
    const QStringList ascending{"A", "a0", "b", "B2", "c", "C1", "d"};
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    // One direction flag for every column, flipped by each click.
    for (int click = 0; click < 3; ++click) {
        // The direction is a static of the view and may be left either way by earlier sorting, so
        // it is read before each click instead of being assumed.
        const Qt::SortOrder order = LinkListView::nextSortOrder();
        // Emits the header's signal directly. The second click goes to another column to show that
        // the direction keeps alternating there and does not start afresh.
        h.list()->header()->sectionClicked(click == 1 ? NumIidColumn : MainCodeColumn);
        QCOMPARE(codes(), order == Qt::AscendingOrder ? ascending : descending);
        QVERIFY(LinkListView::nextSortOrder() != order);
    }

    // The colour belongs to the position, not to the row: the top row is always the first colour.
    const QImage shot = h.list()->viewport()->grab().toImage();
    // First, second, last of the cycle and first of the next one. The rows have been sorted three
    // times by now, so a colour tied to a link would have moved.
    for (int position : {0, 1, 5, 6}) {
        const QRect rect = h.list()->visualItemRect(h.list()->topLevelItem(position));
        // Inside the code column, right of its short text.
        const QColor painted = shot.pixelColor(rect.left() + h.list()->columnWidth(0) - 6, rect.center().y());
        QCOMPARE(painted, Theme::RowCycle[position % 6]);
    }

    QVERIFY(h.open(1));
    // An invalid colour means the row gets none of the cycle.
    QVERIFY(!h.window->rowColour(0).isValid());
    QVERIFY2(script.problems().isEmpty(), qPrintable(script.problems()));
}

// Cancels a reload halfway and checks that the window keeps the partial list and is ready for use
// again.
void SourceLinksTest::cancelDuringReloadKeepsRowsSoFar() {
    ScriptedDialogs script;
    LinkWindowHarness h;
    QVERIFY(h.storeOpened());
    const qint64 g = addGroup(QStringLiteral("组"), 0);
    {
        // One transaction around the 3000 inserts, so that the store does not have to commit each
        // of them separately.
        Transaction tx(appDb());
        for (int i = 0; i < 3000; ++i)
            addLink(
                {.tag = 0, .group = g, .numIid = QString::number(100000 + i), .outerId = QString::number(i)});
        tx.commit();
    }
    QVERIFY(h.open(0));
    QCOMPARE(h.list()->topLevelItemCount(), 3000);

    auto* panel = h.window->findChild<QWidget*>(QStringLiteral("progressPanel"));
    // Looked up by type alone, so this relies on the cancel button being the first button in the
    // panel.
    auto* cancel = panel->findChild<QPushButton*>();
    bool pressed = false;
    // Press "取消" as soon as the panel shows rows being added.
    QTimer presser;
    // With an interval of 0 the timer fires whenever events are handled, which is how it gets its
    // turn while the rows are being added.
    QObject::connect(&presser, &QTimer::timeout, [&] {
        // Waits until at least one row exists, so that there is something to keep, and presses
        // only once.
        if (!pressed && panel->isVisible() && h.list()->topLevelItemCount() > 0) {
            pressed = true;
            cancel->click();
        }
    });
    presser.start(0);
    QSignalSpy listed(h.window.get(), &LinkListDialog::dataListed);
    // Returns after the reload has ended, so the timer can be stopped and the results read
    // directly below.
    h.child<QPushButton>("searchButton")->click();
    // The signal comes after a cancelled reload as well, so code waiting for it is not left
    // hanging.
    QCOMPARE(listed.size(), 1);
    presser.stop();
    QVERIFY(pressed);
    QVERIFY(h.list()->topLevelItemCount() > 0);
    // Fewer than all rows proves that the cancel took effect before the filling was through.
    QVERIFY(h.list()->topLevelItemCount() < 3000);
    QVERIFY(!panel->isVisible());
    QVERIFY(h.list()->isEnabled());
    // The total is still that of the store, while the second number counts the rows actually
    // added.
    QCOMPARE(h.child<QLabel>("statusLine")->text(),
             QStringLiteral(" 共 3000 项  ,  当前显示%1 项").arg(h.list()->topLevelItemCount()));
    QVERIFY(!h.window->busy());
    QVERIFY2(script.problems().isEmpty(), qPrintable(script.problems()));
}

// Opens the link window from the menu and the toolbar of the running program and compares what
// each mode shows.
void SourceLinksTest::mainWindowOpensOneWindowPerMode() {
    ScriptedDialogs script;
    TestProgram program;
    MainWindow* main = program.start();
    QVERIFY(main);
    // The program's own first load has to be over before its commands are tried.
    QVERIFY(program.waitForFirstLoad());
    Timings::current().linkListFillMs = 1;
    auto* controller = &startedApp().links();
    QVERIFY(controller);

    // What was read from the window before it closed. A mode of -1 means that no link window came
    // up.
    struct Seen {
        QString title;
        int mode = -1;
        QStringList visibleActions;
        QString searchCaption;
    };
    // Triggers a command and reports on the window it opens. The command does not return while
    // that window is open, so a timer reads the window from inside and then closes it.
    auto openWith = [&](QAction* entry) {
        Seen seen;
        QTimer closer;
        closer.setSingleShot(true);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto* window = qobject_cast<LinkListDialog*>(QApplication::activeModalWidget());
            if (!window)
                return;
            QSignalSpy listed(window, &LinkListDialog::dataListed);
            // Handles events until the list is filled, for two seconds at the longest.
            listed.wait(2000);
            seen.title = window->windowTitle();
            seen.mode = window->mode();
            // These three tools depend on the mode; the others are not looked at here.
            for (const char* name : {"blankCodesAction", "generateCodesAction", "codesFromSourceTitlesAction"}) {
                if (window->findChild<QAction*>(QString::fromLatin1(name))->isVisible())
                    seen.visibleActions << QString::fromLatin1(name);
            }
            seen.searchCaption = window->findChild<QAction*>(QStringLiteral("addLinksAction"))->text();
            // Ends the modal window, which lets entry->trigger() return.
            window->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
        });
        // Started before the trigger, since no line after it runs until the window is closed.
        closer.start(0);
        entry->trigger();
        return seen;
    };

    const Seen fromSourceMenu = openWith(menuAction(main, Command::ConfigureSourceLinks));
    QCOMPARE(fromSourceMenu.title, QStringLiteral("配置源下载源(对方店铺)"));
    QCOMPARE(fromSourceMenu.mode, 0);
    // Generating codes is offered for source links only; blanking and taking codes from source
    // titles are offered for target links only.
    QCOMPARE(fromSourceMenu.visibleActions, QStringList{"generateCodesAction"});
    QCOMPARE(fromSourceMenu.searchCaption, QStringLiteral("搜索添加宝贝链接(源店铺)"));
    LinkListDialog* first = controller->linkWindow();
    QVERIFY(first);

    const Seen fromTargetMenu = openWith(menuAction(main, Command::ConfigureTargetLinks));
    QCOMPARE(fromTargetMenu.title, QStringLiteral("配置目标下载源(我的店铺)"));
    QCOMPARE(fromTargetMenu.mode, 1);
    QCOMPARE(fromTargetMenu.visibleActions, (QStringList{"blankCodesAction", "codesFromSourceTitlesAction"}));
    QCOMPARE(fromTargetMenu.searchCaption, QStringLiteral("搜索添加宝贝链接(目标店铺)"));
    // The toolbar entries must lead to the same modes as the menu.
    QCOMPARE(openWith(toolbarAction(main, Command::ConfigureSourceLinks)).mode, 0);
    QCOMPARE(openWith(toolbarAction(main, Command::ConfigureTargetLinks)).mode, 1);
    // One window object serves both modes and all four openings.
    QCOMPARE(controller->linkWindow(), first);

    // Refused while a long operation runs.
    startedApp().operations().showPanel(OperationState::SourcePanel, QStringLiteral("读取数据中..."));
    // The refused command returns at once and no window is found, so the mode keeps its initial
    // -1.
    QCOMPARE(openWith(menuAction(main, Command::ConfigureSourceLinks)).mode, -1);
    // Ends the pretended operation, so that it does not hold up the program when it closes.
    startedApp().operations().hidePanel(OperationState::SourcePanel);
    QVERIFY2(script.problems().isEmpty(), qPrintable(script.problems()));
}

// Saves pictures of both modes and of the intake window for viewing. Only the row count and the
// saving itself are checked, not the look.
void SourceLinksTest::screenshots() {
    ScriptedDialogs script;
    LinkWindowHarness h;
    QVERIFY(h.storeOpened());
    const qint64 g0 = addGroup(QStringLiteral("织语服饰(主供)"), 0);
    addGroup(QStringLiteral("备用供应商"), 0);
    // The delivered target filter ticks this group, so the target links appear without setting
    // that parameter.
    const qint64 g1 =
        scalarSql(appDb(), QStringLiteral("select Uniqid from TB_Groups where Tag=1")).toLongLong();
    // Long titles and some with quotes, commas and brackets, to show how the columns cope with
    // them.
    const char* titles[] = {"织语2024秋冬新款加厚连帽卫衣女宽松韩版学生外套",
                            "【\"暖冬\"特惠】加绒加厚打底衫,女士高领",
                            "高腰阔腿牛仔裤女直筒垂感显瘦拖地裤",
                            "羊羔毛短款外套女冬季新款 ZY2304",
                            "针织开衫女春秋薄款 KH-8811",
                            "百搭帆布鞋女低帮小白鞋",
                            "真皮斜挎包女小方包 ZB7202",
                            "儿童羽绒服中长款加厚"};
    for (int i = 0; i < 8; ++i) {
        const QString id = QString::number(520314786001LL + 3 * i);
        // The codes run from ZY2301 to ZY2308. Single links stand out on purpose: the third is
        // unchecked, the fourth has a custom code and the sixth is off sale.
        addLink({.tag = 0,
                 .group = g0,
                 .numIid = id,
                 .title = QString::fromUtf8(titles[i]),
                 .outerId = QStringLiteral("ZY23%1").arg(i + 1, 2, 10, QLatin1Char('0')),
                 .outerId2 = i == 3 ? QStringLiteral("VX0000000004") : QString(),
                 .nick = QStringLiteral("织语服饰批发"),
                 .status = i == 5 ? QStringLiteral("instock") : QStringLiteral("onsale"),
                 .checked = i != 2});
        addLink({.tag = 1,
                 .group = g1,
                 .numIid = QString::number(630871245002LL + 7 * i),
                 .title = QStringLiteral("小鹿家 ") + QString::fromUtf8(titles[i]),
                 .outerId = QStringLiteral("ZY23%1").arg(i + 1, 2, 10, QLatin1Char('0')),
                 .nick = QStringLiteral("小鹿家的衣橱")});
    }
    SetParameter(Parameter::SourceLinkGroups, QStringLiteral("织语服饰(主供)"));
    // A fixed size keeps the pictures comparable from run to run.
    h.window->resize(1180, 440);
    for (int mode : {0, 1}) {
        QVERIFY(h.open(mode));
        // All eight links must be listed before the picture is taken.
        QCOMPARE(h.list()->topLevelItemCount(), 8);
        const QImage shot = h.window->grab().toImage();
        QVERIFY(!shot.isNull());
        // Writes to /tmp, one file per mode, replacing the picture of an earlier run.
        QVERIFY(shot.save(QStringLiteral("/tmp/links-window-mode%1.png").arg(mode)));
    }
    // The intake window as the search button opens it, with a few pasted lines.
    QTimer grabber;
    grabber.setSingleShot(true);
    // Runs inside the intake window's event loop, because the trigger below blocks until that
    // window is closed.
    QObject::connect(&grabber, &QTimer::timeout, [&] {
        QWidget* intake = QApplication::activeModalWidget();
        // Leaves when no second window has come up, so the link window is not photographed in its
        // place.
        if (!intake || intake == h.window.get())
            return;
        intake->findChild<QPlainTextEdit*>(QStringLiteral("linksEdit"))
            ->setPlainText(QStringLiteral("http://item.taobao.com/item.htm?id=520314786001\n"
                                          "http://detail.tmall.com/item.htm?id=630871245002\n"));
        QVERIFY(intake->grab().toImage().save(QStringLiteral("/tmp/links-intake-window.png")));
        // Lets the trigger below return.
        intake->close();
    });
    grabber.start(0);
    QVERIFY(h.trigger("addLinksAction"));
    QVERIFY2(script.problems().isEmpty(), qPrintable(script.problems()));
}

// A program of its own with its own main(), separate from the merchant-code tests.
QTEST_MAIN(SourceLinksTest)
#include "tst_links_links.moc"
