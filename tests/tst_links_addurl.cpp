// The link intake window: pasted item links corrected, checked and added; its status line,
// debug pane and remembered search bar; and how the link window opens it.
#include "fixtures/LinkWindowFixture.h"
#include "links/ui/AddLinksDialog.h"
#include "store/ParameterStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {
const QString kHint = QStringLiteral("提示");
const QString kTaobao = QStringLiteral("http://item.taobao.com/item.htm?id=");
const QString kTmall = QStringLiteral("http://detail.tmall.com/item.htm?id=");
const QString kConfirm = QStringLiteral("是否确认添加至下载源?");

// Builds the whole warning for refused lines, as the dialog text is compared in full, including
// the quote after the second sample and the CR LF pairs. The report holds one part per bad line,
// such as "第 1 行:" with the line and two CR LF after it.
QString badLines(const QString& report) {
    return QStringLiteral("以下淘宝宝贝链接地址格式不正确,请重新输入.格式如: ") + kTaobao +
           QStringLiteral("数字\r\n或 ") + kTmall + QStringLiteral("数字\"\r\n\r\n") + report;
}

// "num_iid|detail_url|group" of every link of a mode, by key.
QStringList storedLinks(int tag) {
    // Tag is the mode: 0 for source links, 1 for target links. Ordering by key puts newly added
    // rows after those already there, which pastedLinks relies on when it appends its expected
    // rows to the earlier ones.
    QStringList rows;
    QSqlQuery query = runSql(
        appDb(), QStringLiteral("select num_iid,detail_url,uGroup from TB_URL where Tag=? order by Uniqid"),
        {tag});
    while (query.next())
        rows << query.value(0).toString() + u'|' + query.value(1).toString() + u'|' +
                    query.value(2).toString();
    return rows;
}

// Looks up the intake window's controls by object name. The pointers belong to the window, so this
// must not outlive it, and a renamed control leaves a null pointer that crashes at first use.
struct IntakeParts {
    QPlainTextEdit* links;
    QCheckBox* autoCorrect;
    QPushButton* add;
    QLabel* status;

    explicit IntakeParts(QWidget* w)
        : links(w->findChild<QPlainTextEdit*>(QStringLiteral("linksEdit"))),
          autoCorrect(w->findChild<QCheckBox*>(QStringLiteral("autoCorrectBox"))),
          add(w->findChild<QPushButton*>(QStringLiteral("addButton"))),
          status(w->findChild<QLabel*>(QStringLiteral("statusLine"))) {}
};
} // namespace

// Drives the real intake window against a fresh store for each test or data row. Dialog answers
// are queued first, then the controls are operated, and finally both the window and the TB_URL
// rows are checked. The last test goes through the link window, to cover the group choice before
// the intake opens and the reload after it closes.
class SourceAddUrlTest : public QObject {
    Q_OBJECT
private slots:
    void pastedLinks_data();
    void pastedLinks();
    void statusLineCountsLines_data();
    void statusLineCountsLines();
    void showingRestoresSearchBarAndDebugPaneToggles();
    void openedFromLinkWindowForFirstCheckedGroup();
};

// Each row gives a paste, the dialogs it must raise in order, and the links it must add. A row
// with no added links also states what the text box must still hold; for the others that column is
// not looked at.
void SourceAddUrlTest::pastedLinks_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("autoCorrect");
    QTest::addColumn<QStringList>("dialogs"); // "!" warning, "?" question answered yes, "-" answered no
    QTest::addColumn<QStringList>("added");   // "num_iid|detail_url" of the new source links
    QTest::addColumn<QString>("boxAfter");    // the text box afterwards, when it stays open

    const QStringList confirmed{"?" + kConfirm};
    QTest::newRow("Taobao item page")
        << kTaobao + "301" << false << confirmed << QStringList{"301|" + kTaobao + "301"} << "";
    QTest::newRow("Tmall item page") << kTmall + "302" << false << confirmed
                                     << QStringList{"302|" + kTmall + "302"} << "";
    QTest::newRow("another query parameter fails without correction")
        << kTaobao + "303&spm=a1" << false
        << QStringList{"!" + badLines("第 1 行:" + kTaobao + "303&spm=a1\r\n\r\n")} << QStringList{}
        << kTaobao + "303&spm=a1";
    QTest::newRow("correction keeps only the id")
        << "http://item.taobao.com/item.htm?spm=a1z10.1&id=303&ns=1" << true << confirmed
        << QStringList{"303|" + kTaobao + "303"} << "";
    // The value of id runs to the next "&", so ",夏季款" stays attached and the line fails as not
    // being a number. The box afterwards shows the corrected line, without the leading blanks and
    // the spm parameter.
    QTest::newRow("correction keeps a note, which then fails the check")
        << "  http://item.taobao.com/item.htm?spm=a1&id=304,夏季款" << true
        << QStringList{"!" + badLines("第 1 行:" + kTaobao + "304,夏季款\r\n\r\n")} << QStringList{}
        << kTaobao + "304,夏季款";
    // The upper-cased Tmall address also carries "?ID=", so the parameter name is matched without
    // regard to case too. Only the surrounding blanks are dropped.
    QTest::newRow("upper-case prefix accepted, stored as typed")
        << "  HTTP://Item.TaoBao.com/item.htm?id=305  \n" + kTmall.toUpper() + "306" << true << confirmed
        << QStringList{"305|HTTP://Item.TaoBao.com/item.htm?id=305", "306|" + kTmall.toUpper() + "306"} << "";
    QTest::newRow("https, scheme-relative and upper-case schemes pass, stored as typed")
        << "https://item.taobao.com/item.htm?id=321\n//detail.tmall.com/item.htm?id=322\n"
           "HTTPS://Detail.Tmall.com/item.htm?id=323"
        << false << confirmed
        << QStringList{"321|https://item.taobao.com/item.htm?id=321",
                       "322|//detail.tmall.com/item.htm?id=322",
                       "323|HTTPS://Detail.Tmall.com/item.htm?id=323"}
        << "";
    // Both user_id and sid end in "id" and come before the real parameter, so a plain search for
    // "id=" would pick 987654321 or 55. The https scheme survives the correction.
    QTest::newRow("correction takes the parameter named id, not user_id or sid")
        << "https://item.taobao.com/item.htm?user_id=987654321&id=600123456789\n"
           "http://detail.tmall.com/item.htm?sid=55&id=600123456790&skuId=7"
        << true << confirmed
        << QStringList{"600123456789|https://item.taobao.com/item.htm?id=600123456789",
                       "600123456790|" + kTmall + "600123456790"}
        << "";
    // Chopping four characters removes "?id=" from the prefix, leaving the address up to
    // "item.htm".
    QTest::newRow("without an id parameter the line stays and fails")
        << kTaobao.chopped(4) + "?user_id=987654321" << true
        << QStringList{"!" + badLines("第 1 行:" + kTaobao.chopped(4) + "?user_id=987654321\r\n\r\n")}
        << QStringList{} << kTaobao.chopped(4) + "?user_id=987654321";
    QTest::newRow("an id with a decimal point is refused")
        << kTaobao + "600123.456" << false
        << QStringList{"!" + badLines("第 1 行:" + kTaobao + "600123.456\r\n\r\n")} << QStringList{}
        << kTaobao + "600123.456";
    // This is 2^63 - 1, the largest value of a signed 64-bit integer.
    QTest::newRow("a 19-digit id is taken")
        << kTaobao + "9223372036854775807" << false << confirmed
        << QStringList{"9223372036854775807|" + kTaobao + "9223372036854775807"} << "";
    QTest::newRow("a 20-digit id is refused")
        << kTaobao + "12345678901234567890" << false
        << QStringList{"!" + badLines("第 1 行:" + kTaobao + "12345678901234567890\r\n\r\n")} << QStringList{}
        << kTaobao + "12345678901234567890";
    // One above the largest signed 64-bit value but with the same number of digits, so counting
    // digits is not enough to refuse it.
    QTest::newRow("a 19-digit id the platform cannot hold is refused")
        << kTmall + "9223372036854775808" << false
        << QStringList{"!" + badLines("第 1 行:" + kTmall + "9223372036854775808\r\n\r\n")} << QStringList{}
        << kTmall + "9223372036854775808";
    // The report keeps the first 200 characters, here the 35 of the prefix and 165 sevens, then
    // "...". The box keeps the full line. The good link 312 on the first line is not added either,
    // since one bad line stops the whole paste.
    const QString longLine = kTaobao + QString(5000, u'7');
    QTest::newRow("a very long id is refused, its line cut short in the report")
        << kTaobao + "312\n" + longLine << false
        << QStringList{"!" + badLines("第 2 行:" + longLine.left(200) + "...\r\n\r\n")} << QStringList{}
        << kTaobao + "312\n" + longLine;
    QTest::newRow("another scheme is refused")
        << "ftp://item.taobao.com/item.htm?id=324" << false
        << QStringList{"!" + badLines("第 1 行:ftp://item.taobao.com/item.htm?id=324\r\n\r\n")}
        << QStringList{} << "ftp://item.taobao.com/item.htm?id=324";
    // Duplicates are judged by id, not by address: the Tmall line with 307 is dropped as well, and
    // the first address is the one stored.
    QTest::newRow("the same id twice in the paste")
        << kTaobao + "307\n" + kTmall + "307\n" + kTaobao + "307" << false << confirmed
        << QStringList{"307|" + kTaobao + "307"} << "";
    // 111 already exists in this mode under another group and is still skipped, so the check
    // covers the whole mode. 222 exists only in the other mode and is added.
    QTest::newRow("ids already present in the mode are skipped, other mode's are not")
        << kTaobao + "111\n" + kTaobao + "222" << false << confirmed << QStringList{"222|" + kTaobao + "222"}
        << "";
    QTest::newRow("report numbers lines counting empty ones")
        << "\n   \nhttp://shop.example.com/item.htm?id=1\n" + kTaobao + "308\n" + kTaobao + "abc" << false
        << QStringList{"!" + badLines("第 3 行:http://shop.example.com/item.htm?id=1\r\n\r\n第 5 行:" +
                                      kTaobao + "abc\r\n\r\n")}
        << QStringList{}
        << "\n   \nhttp://shop.example.com/item.htm?id=1\n" + kTaobao + "308\n" + kTaobao + "abc";
    QTest::newRow("empty lines between links are passed over")
        << kTaobao + "309\n\n  \n" + kTaobao + "310\n"
        << false << confirmed << QStringList{"309|" + kTaobao + "309", "310|" + kTaobao + "310"} << "";
    // A paste without any link gets its own warning instead of the report of bad lines, and no
    // question follows.
    QTest::newRow("nothing but blanks")
        << "  \n  " << true
        << QStringList{"!请输入淘宝的宝贝链接地址.格式如:" + kTaobao + "数字或 " + kTmall +
                       "数字\r\n(提示:可添加多个宝贝链接地址,一行一个宝贝链接地址)"}
        << QStringList{} << "  \n  ";
    QTest::newRow("answered no") << kTaobao + "311" << false << QStringList{"-" + kConfirm} << QStringList{}
                                 << kTaobao + "311";
}

// Runs one row: seeds two source groups and a link in each mode, pastes into the window opened for
// the first group, and compares the stored links before and after.
void SourceAddUrlTest::pastedLinks() {
    QFETCH(QString, pasted);
    QFETCH(bool, autoCorrect);
    QFETCH(QStringList, dialogs);
    QFETCH(QStringList, added);
    QFETCH(QString, boxAfter);

    ScriptedDialogs script;
    TestProgram program;
    QVERIFY(program.openStore());
    const qint64 mine = addGroup(QStringLiteral("甲"), 0);
    const qint64 other = addGroup(QStringLiteral("乙"), 0);
    addLink({.tag = 0, .group = other, .numIid = "111"});
    addLink({.tag = 1, .group = 1, .numIid = "222"});
    const QStringList before = storedLinks(0);
    {
        AddLinksDialog window(appDb());
        window.prepare(0, mine, QStringLiteral("搜索添加宝贝链接(URL)-甲"));
        window.show();
        IntakeParts parts(&window);
        QVERIFY(parts.autoCorrect->isChecked()); // on by default
        parts.autoCorrect->setChecked(autoCorrect);
        parts.links->setPlainText(pasted);
        // The dialogs open inside the click below, so all answers have to be queued before it.
        for (const QString& step : dialogs) {
            if (step.startsWith(u'!'))
                script.expect(kHint, DialogIcon::Warning, step.mid(1));
            else
                script.expect(kHint, DialogIcon::Question, step.mid(1),
                              step.startsWith(u'?') ? DialogAnswer::Yes : DialogAnswer::No);
        }
        parts.add->click();

        QStringList expected = before;
        for (const QString& row : added)
            expected << row + u'|' + QString::number(mine);
        QCOMPARE(storedLinks(0), expected);
        // The window closes with OK only when links were added. After a warning or a "no" the text
        // must still be there to correct.
        QCOMPARE(window.result() == QDialog::Accepted && !window.isVisible(), !added.isEmpty());
        if (added.isEmpty())
            QCOMPARE(parts.links->toPlainText(), boxAfter);
    }
    // Adding to the source mode must leave the one target link alone, even when the same id 222
    // was added.
    QCOMPARE(storedLinks(1).size(), 1);
    QVERIFY2(script.problems().isEmpty(), qPrintable(script.problems()));
}

void SourceAddUrlTest::statusLineCountsLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("status");
    QTest::newRow("empty") << ""
                           << "共 0 项";
    QTest::newRow("one") << kTaobao + "1"
                         << "共 1 项";
    // The break after "b" ends the second line and does not start a third, whereas empty lines
    // between others are counted, as the next row shows.
    QTest::newRow("final line break adds nothing") << "a\nb\n"
                                                   << "共 2 项";
    QTest::newRow("empty lines count") << "a\n\n\nb"
                                       << "共 4 项";
}

void SourceAddUrlTest::statusLineCountsLines() {
    QFETCH(QString, text);
    QFETCH(QString, status);
    ScriptedDialogs script;
    TestProgram program;
    QVERIFY(program.openStore());
    AddLinksDialog window(appDb());
    window.prepare(0, 0, QStringLiteral("搜索添加宝贝链接(URL)-甲"));
    window.show();
    IntakeParts parts(&window);
    // Some other text goes in first, so that the empty row has to bring the count back from 1 to 0
    // and does not just see the starting state.
    parts.links->setPlainText(QStringLiteral("x"));
    parts.links->setPlainText(text);
    QCOMPARE(parts.status->text(), status);
}

// Shows one window three times, in target, source and again target mode, to check that each
// showing loads the search bar of its own mode from the stored parameters and empties the link
// box.
void SourceAddUrlTest::showingRestoresSearchBarAndDebugPaneToggles() {
    ScriptedDialogs script;
    TestProgram program;
    QVERIFY(program.openStore());
    // The test needs a store where these parameters are still missing; otherwise the rows checked
    // below would not prove that the window created them.
    QVERIFY(!HasParameter(Parameter::SourceShopSearchType));
    QVERIFY(!HasParameter(Parameter::TargetShopSearchAddress));
    SetParameter(Parameter::SourceShopSearchAddress, QStringLiteral("https://shop123.taobao.com"));
    SetParameter(Parameter::SourceShopSearchKeyword, QStringLiteral("卫衣"));

    AddLinksDialog window(appDb());
    window.prepare(1, 0, QStringLiteral("搜索添加宝贝链接(URL)-默认组"));
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("搜索添加宝贝链接(URL)-默认组"));
    // Missing search-bar parameters are created on the first showing, with their descriptions.
    QSqlQuery rows =
        runSql(appDb(), QStringLiteral("select NM,ParaValue,ParaDesc from _Parameter where NM in "
                                       "(12,20,21,22) order by NM"));
    QStringList created;
    while (rows.next())
        created << rows.value(0).toString() + u'=' + rows.value(1).toString() + u'=' +
                       rows.value(2).toString();
    // Parameter 12 belongs to the source mode, yet it appears although the window was shown for
    // the target mode: the first showing fills in the gaps of both. An empty value shows as "==".
    QCOMPARE(created, (QStringList{"12=0=添加淘宝店铺地址-店铺类型", "20==添加淘宝店铺地址",
                                   "21==添加淘宝店铺地址-关键字", "22=0=添加淘宝店铺地址-店铺类型"}));

    auto* address = window.findChild<QLineEdit*>(QStringLiteral("shopAddressEdit"));
    auto* keyword = window.findChild<QLineEdit*>(QStringLiteral("searchKeywordEdit"));
    auto* type = window.findChild<QComboBox*>(QStringLiteral("shopTypeBox"));
    QCOMPARE(type->count(), 5);
    QCOMPARE(address->text(), QString()); // target mode: parameters 20 to 22
    // Stored after the first showing, so that the last one finds 4 only if the window reads its
    // parameters again each time.
    SetParameter(Parameter::TargetShopSearchType, QStringLiteral("4"));
    window.hide();
    window.prepare(0, 0, QStringLiteral("x"));
    IntakeParts parts(&window);
    // Put in while the window is hidden, so that the empty box below proves that showing clears
    // it.
    parts.links->setPlainText(kTaobao + "1");
    window.show();
    QCOMPARE(address->text(), QStringLiteral("https://shop123.taobao.com"));
    QCOMPARE(keyword->text(), QStringLiteral("卫衣"));
    // Comes from the source type created as 0; a mix-up of the modes would give the 4 stored for
    // the target.
    QCOMPARE(type->currentIndex(), 0);
    QVERIFY(window.findChild<QPushButton*>(QStringLiteral("shopSearchButton"))->isEnabled());
    QCOMPARE(parts.links->toPlainText(), QString()); // every showing starts empty
    QCOMPARE(parts.status->text(), QStringLiteral("共 0 项"));
    window.hide();
    window.prepare(1, 0, QStringLiteral("x"));
    window.show();
    QCOMPARE(type->currentIndex(), 4);

    auto* debug = window.findChild<QPlainTextEdit*>(QStringLiteral("debugLog"));
    QVERIFY(!debug->isVisible());
    // Qt delivers shortcuts only to the active window, so the key presses below would do nothing
    // before it is active.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(parts.links, Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(debug->isVisible());
    QTest::keyClick(parts.links, Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(!debug->isVisible());
    QVERIFY2(script.problems().isEmpty(), qPrintable(script.problems()));
}

// First triggers the action with no group checked, which only warns, then with two checked, which
// opens the intake for the first of them. 甲 exists in both modes, so a lookup by name alone could
// find the wrong group.
void SourceAddUrlTest::openedFromLinkWindowForFirstCheckedGroup() {
    ScriptedDialogs script;
    LinkWindowHarness h;
    QVERIFY(h.storeOpened());
    addGroup(QStringLiteral("甲"), 0);
    const qint64 second = addGroup(QStringLiteral("乙"), 1);
    addGroup(QStringLiteral("甲"), 1);
    // The saved group choice is emptied before the window opens, so that it starts with no group
    // checked.
    SetParameter(Parameter::TargetLinkGroups, QStringLiteral(""));
    QVERIFY(h.open(1));

    script.expect(
        kHint, DialogIcon::Warning,
        QStringLiteral("使用搜索添加宝贝链接地址(URL)前,请先选择组.(如果选择多组,将以第一个组为准)"));
    QVERIFY(h.trigger("addLinksAction"));

    h.groups()->setCheckedNames({QStringLiteral("乙"), QStringLiteral("甲")});
    QString caption;
    int mode = -1;
    qint64 group = -1;
    // The second trigger does not return until the intake window is closed, so the work in that
    // window is done from a timer that fires in its event loop.
    QTimer paster;
    paster.setSingleShot(true);
    QObject::connect(&paster, &QTimer::timeout, [&] {
        // If some other window is in front, nothing is recorded and the checks on caption, mode
        // and group fail on their starting values.
        auto* intake = qobject_cast<AddLinksDialog*>(QApplication::activeModalWidget());
        if (!intake)
            return;
        caption = intake->windowTitle();
        mode = intake->mode();
        group = intake->groupKey();
        IntakeParts parts(intake);
        parts.links->setPlainText(kTaobao + "555");
        script.expect(kHint, DialogIcon::Question, kConfirm, DialogAnswer::Yes);
        parts.add->click();
        // Still open means the links were not accepted. It has to be closed here, or the trigger
        // would wait forever and the test would hang instead of failing.
        if (intake->isVisible())
            intake->reject();
    });
    paster.start(0);
    // Created after the window has opened, so the first listing is not counted and exactly one
    // signal is left for the reload.
    QSignalSpy listed(h.window.get(), &LinkListDialog::dataListed);
    QVERIFY(h.trigger("addLinksAction"));
    QCOMPARE(caption, QStringLiteral("搜索添加宝贝链接(URL)-乙"));
    QCOMPARE(mode, 1);
    QCOMPARE(group, second);
    QCOMPARE(listed.size(), 1); // closed with OK: the list reloads
    QCOMPARE(h.shownIds(), QStringList{"555"});
    // Confirms that the link went into the target mode under 乙, not just that the list shows it.
    QCOMPARE(storedLinks(1), QStringList{"555|" + kTaobao + "555|" + QString::number(second)});
    QVERIFY2(script.problems().isEmpty(), qPrintable(script.problems()));
}

QTEST_MAIN(SourceAddUrlTest)
#include "tst_links_addurl.moc"
