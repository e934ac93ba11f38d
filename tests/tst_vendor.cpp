// The vendor's services in the main window, against the sandbox: the allowance panel at every moment
// it is asked again, without an account, for an empty answer, on failure and for a late answer of
// another account; the notice saved for the next start, shown from the previous run's file.
#include "accounts/ui/AccountsController.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "common/AppSettings.h"
#include "common/Timings.h"
#include "downloads/SourceDownload.h"
#include "downloads/TargetDownload.h"
#include "downloads/ui/DownloadsController.h"
#include "shopwrites/RunUndo.h"
#include "links/ui/LinkListsController.h"
#include "shopwrites/ListingRun.h"
#include "shopwrites/ui/ListingController.h"
#include "store/Database.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"
#include "support/SandboxProcess.h"
#include "support/ScriptedDialogs.h"
#include "support/TestProgram.h"
#include "support/WindowParts.h"
#include "shopwrites/PriceUpload.h"
#include "shopwrites/StockUpload.h"
#include "shopwrites/ui/UploadController.h"
#include "vendorservices/VendorNotice.h"
#include "vendorservices/ui/AllowancePanel.h"
#include "vendorservices/ui/ScrollingNotice.h"
#include "vendorservices/ui/VendorDisplays.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString kSeller = QStringLiteral("小鹿家的衣橱");
const QString kQuiet = QStringLiteral("空答 帐号&1");
const QString kAllowancePath = QStringLiteral("/OrvelloPDR/getflow.asp");

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class VendorTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void allowanceOfTheChosenAccount();
    void noAccountNoRequest();
    void failuresHideThePanel_data();
    void failuresHideThePanel();
    void lateAnswerOfAnotherAccountIsDropped();
    void askedAgainAtEveryTrigger();
    void noticeOfThePreviousRun();
    void noNoticeFile();
    void noticeRestsAfterItsPasses();

private:
    // The program on a store with the given accounts (the first one remembered), first load done.
    MainWindow* start(TestProgram& program, const QStringList& accounts);
    // The accounts the allowance was asked for, in order.
    QStringList allowanceRequests() const;
    AllowancePanel* panel() const { return startedApp().vendorDisplays().allowancePanel(); }

    SandboxProcess sandbox;
};

void VendorTest::initTestCase() {
    QVERIFY2(sandbox.start(), qPrintable(sandbox.errorString()));
    // New stores take the relay address from here; the notice comes from the vendor's base.
    AppSettings::override(Setting::RelayDefaultAddress, sandbox.host());
    AppSettings::override(Setting::VendorServiceBase, sandbox.rootUrl());
}

void VendorTest::init() {
    QVERIFY(sandbox.reset());
    QVERIFY(sandbox.setVendor(QJsonObject{{"allowance", QJsonObject{{kSeller, "862,410次"}, {kQuiet, ""}}},
                                          {"notice", "本周六凌晨系统维护"}}));
}

MainWindow* VendorTest::start(TestProgram& program, const QStringList& accounts) {
    if (!program.openStore())
        return nullptr;
    for (const QString& account : accounts)
        runSql(appDb(), "insert into _Account(UserName,Password,remark) values(?,'','')", {account});
    if (!accounts.isEmpty())
        SetParameter(Parameter::LastAccount, accounts.first());
    Database::close();
    MainWindow* window = program.start();
    return window && program.waitForFirstLoad() ? window : nullptr;
}

QStringList VendorTest::allowanceRequests() const {
    QStringList accounts;
    for (const QJsonValue& request : sandbox.vendor().value(QStringLiteral("requests")).toArray()) {
        if (request[QStringLiteral("path")].toString() == kAllowancePath)
            accounts << request[QStringLiteral("account")].toString();
    }
    return accounts;
}

void VendorTest::allowanceOfTheChosenAccount() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* window = start(program, {kSeller, kQuiet});
    QVERIFY(window);
    QTRY_COMPARE(panel()->text(), QStringLiteral("当月淘宝API剩余流量:862,410次"));
    QVERIFY(panel()->isVisible());
    QCOMPARE(allowanceRequests(), QStringList{kSeller});

    // An empty answer: the blank allowance, still shown. The name's "&" and space reach the server whole.
    QComboBox* accounts = part<QComboBox>(window, "accountChoice");
    accounts->setCurrentIndex(1);
    emit accounts->activated(1);
    QTRY_COMPARE(panel()->text(), QStringLiteral("当月淘宝API剩余流量: - "));
    QVERIFY(panel()->isVisible());
    QCOMPARE(allowanceRequests(), (QStringList{kSeller, kQuiet}));
    QCOMPARE(dialogs.problems(), QString());
}

void VendorTest::noAccountNoRequest() {
    TestProgram program;
    QVERIFY(start(program, {}));
    // Whatever else the start does, nothing is asked.
    QTest::qWait(300);
    QVERIFY(!panel()->isVisible());
    startedApp().vendorDisplays().refreshAllowance();
    QTest::qWait(100);
    QVERIFY(!panel()->isVisible());
    QCOMPARE(allowanceRequests(), QStringList());
}

void VendorTest::failuresHideThePanel_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("connection cut") << "drop";
    QTest::newRow("server error page") << "html";
    QTest::newRow("no answer within three seconds") << "stall";
}

void VendorTest::failuresHideThePanel() {
    QFETCH(QString, kind);
    QJsonObject fault{{"path", kAllowancePath}, {"ms", 20000}, {"status", 500}, {"body", "<html>Internal error</html>"}};
    QVERIFY(sandbox.injectFault(QString(), kind, -1, fault));
    ScriptedDialogs dialogs;
    TestProgram program;
    QVERIFY(start(program, {kSeller}));
    QTRY_COMPARE(allowanceRequests().size(), 1);
    // The window answers while the request waits.
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(50);
    QVERIFY(clock.elapsed() < 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!panel()->isVisible(), 6000);
    QCOMPARE(panel()->text(), QStringLiteral("当月淘宝API剩余流量: - "));
    QCOMPARE(dialogs.problems(), QString());
}

void VendorTest::lateAnswerOfAnotherAccountIsDropped() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* window = start(program, {kSeller, kQuiet});
    QVERIFY(window);
    QTRY_COMPARE(panel()->text(), QStringLiteral("当月淘宝API剩余流量:862,410次"));
    // The seller's next answer is held a second; meanwhile the other account is chosen.
    QVERIFY(sandbox.injectFault(QString(), QStringLiteral("stall"), 1,
                                {{"path", kAllowancePath}, {"ms", 1000}, {"then", "answer"}}));
    QTest::mouseClick(panel(), Qt::LeftButton);
    QTRY_COMPARE(panel()->text(), QStringLiteral("Loading..."));
    QComboBox* accounts = part<QComboBox>(window, "accountChoice");
    accounts->setCurrentIndex(1);
    emit accounts->activated(1);
    QTRY_COMPARE(panel()->text(), QStringLiteral("当月淘宝API剩余流量: - "));
    QTest::qWait(1500);
    QCOMPARE(panel()->text(), QStringLiteral("当月淘宝API剩余流量: - "));
    QCOMPARE(dialogs.problems(), QString());
}

// Each moment asks again: one more request for the chosen account.
void VendorTest::askedAgainAtEveryTrigger() {
    ScriptedDialogs dialogs;
    TestProgram program;
    QVERIFY(start(program, {kSeller}));
    QTRY_COMPARE(allowanceRequests().size(), 1);
    Application& app = startedApp();
    const QList<std::pair<const char*, std::function<void()>>> triggers = {
        {"target download", [&] { app.downloadEnded(app.downloads().targetDownload(), false); }},
        {"source download", [&] { app.downloadEnded(app.downloads().sourceDownload(), false); }},
        {"shop listing download", [&] { emit app.links().listingDownloadEnded(); }},
        {"target rows cleared", [&] { emit app.downloads().targetRowsCleared(); }},
        {"stock upload", [&] { app.shopWriteEnded(app.uploads().stockUpload()->rowRun(), false); }},
        {"price upload", [&] { app.shopWriteEnded(app.uploads().priceUpload()->rowRun(), false); }},
        {"undo", [&] { app.shopWriteEnded(app.runUndo().writeRun(), false); }},
        {"listing", [&] { app.shopWriteEnded(app.listings().run(ListingKind::Listing)->rowRun(), false); }},
        {"delisting",
         [&] { app.shopWriteEnded(app.listings().run(ListingKind::Delisting)->rowRun(), false); }},
        {"panel clicked", [&] { QTest::mouseClick(panel(), Qt::LeftButton); }},
        {"account picked", [&] { emit app.accounts().accountChanged(); }},
    };
    int expected = 1;
    for (const auto& [name, trigger] : triggers) {
        trigger();
        ++expected;
        QTRY_VERIFY2(allowanceRequests().size() == expected, name);
        QTRY_VERIFY2(panel()->text() == QStringLiteral("当月淘宝API剩余流量:862,410次"), name);
    }
    QCOMPARE(allowanceRequests(), QStringList(expected, kSeller));
    QCOMPARE(dialogs.problems(), QString());
}

void VendorTest::noticeOfThePreviousRun() {
    ScriptedDialogs dialogs;
    TestProgram program;
    const QString tips = program.folder() + QStringLiteral("ORVTips.txt");
    writeFile(tips, "上次下载的通知\n第二行\n");
    MainWindow* window = start(program, {});
    QVERIFY(window);
    VendorNotice& job = startedApp().vendorDisplays().noticeJob();
    QSignalSpy ended(&job, &VendorNotice::downloadEnded);
    QVERIFY(ended.wait(5000));
    QCOMPARE(ended.first().first().toBool(), true);
    // Saved for the next start; this run keeps showing the one it started with.
    QCOMPARE(readFile(tips), QStringLiteral("本周六凌晨系统维护\n").toUtf8());
    ScrollingNotice* notice = startedApp().vendorDisplays().noticePane();
    QCOMPARE(notice->text(), QStringLiteral("上次下载的通知"));
    QVERIFY(notice->isVisible());

    dialogs.expect(QStringLiteral("消息"), DialogIcon::Information, QStringLiteral("上次下载的通知"));
    QTest::mouseClick(part<QLabel>(window, "noticeGlyph"), Qt::LeftButton);
    QCOMPARE(dialogs.problems(), QString());
}

// No file from an earlier run, and this run's download fails: nothing shown, nothing written.
void VendorTest::noNoticeFile() {
    QVERIFY(sandbox.injectFault(QString(), QStringLiteral("drop"), -1, {{"path", "/ORVTIPS.asp"}}));
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* window = start(program, {});
    QVERIFY(window);
    QSignalSpy ended(&startedApp().vendorDisplays().noticeJob(), &VendorNotice::downloadEnded);
    QVERIFY(ended.wait(5000));
    QCOMPARE(ended.first().first().toBool(), false);
    QVERIFY(!QFile::exists(program.folder() + QStringLiteral("ORVTips.txt")));
    QCOMPARE(startedApp().vendorDisplays().noticePane()->text(), QString());
    QTest::mouseClick(part<QLabel>(window, "noticeGlyph"), Qt::LeftButton);
    QCOMPARE(dialogs.problems(), QString());
}

// The notice passes through a few times and then rests: an idle window repaints nothing. Hidden
// it does not scroll; pointed at, it passes once more.
void VendorTest::noticeRestsAfterItsPasses() {
    Timings::reset();
    Timings::shrink(20);
    ScrollingNotice notice;
    notice.resize(60, 20);
    notice.setText(QStringLiteral("通知"));
    QVERIFY(!notice.scrolling()); // not shown yet
    notice.show();
    QVERIFY(notice.scrolling());
    notice.hide();
    QVERIFY(!notice.scrolling());
    notice.show();
    // Every pass crosses 60 + the text's width in steps of 3 pixels, one step every 3 ms here.
    QTRY_VERIFY_WITH_TIMEOUT(!notice.scrolling(), 20000);
    QTest::qWait(100);
    QVERIFY(!notice.scrolling());
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(&notice, &enter);
    QVERIFY(notice.scrolling());
    notice.setText(QString());
    QVERIFY(!notice.scrolling());
}

QTEST_MAIN(VendorTest)
#include "tst_vendor.moc"
