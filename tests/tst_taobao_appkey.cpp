// The credential dialog: validation, what is saved, and the record used by the next request.
#include "common/AppInfo.h"
#include "common/AppSettings.h"
#include "common/ProgramFolder.h"
#include "app/MainWindow.h"
#include "store/Database.h"
#include "store/SqlRun.h"
#include "support/ScriptedDialogs.h"
#include "support/TestProgram.h"
#include "support/WindowParts.h"
#include "taobao/CustomAppSecret.h"
#include "taobao/ui/AppKeyDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {
// Runs `steps` once the modal dialog is up, then lets the caller's exec() return.
void whenDialogShows(std::function<void(AppKeyDialog*)> steps) {
    // The zero timer fires only when an event loop runs, which is the dialog's own loop inside
    // exec(). The helper therefore has to be called before the menu action is triggered. The steps
    // are captured by copy because this function has returned by the time they run.
    QTimer::singleShot(0, [steps] {
        auto* dialog = qobject_cast<AppKeyDialog*>(QApplication::activeModalWidget());
        // The cast gives null both when no dialog is modal and when another kind is. QVERIFY then
        // leaves only this lambda, so the steps never see a null pointer.
        QVERIFY(dialog);
        steps(dialog);
        // An accepted or cancelled dialog is already hidden. One that refused its input is still
        // open and must be closed here, or trigger() in the test would not return. A failed check
        // inside the steps leaves only the steps, so this line still runs.
        if (dialog->isVisible())
            dialog->reject();
    });
}

// A file that cannot be opened reads as empty, so searching a "-wal" file that is gone after
// closing finds nothing.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Where the keeper's file fallback would write, a plain file: the secret has nowhere to go.
void blockKeeper() {
    // The name is joined without a separator, so path() has to end in one. Call this before the
    // program starts, because the secret is moved during the start.
    QFile blocker(ProgramFolder::path() + QStringLiteral("secrets"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
}

QString rowText() {
    return scalarSql(appDb(), "select bCheck || '|' || appkey || '|' || AppSecret || '|' || SelectKey || '|' || IsTower "
                              "|| '|' || IsRetry || '|' || IP from _AppKey").toString();
}
} // namespace

// The tests compare up to three places: the _AppKey row, the secret keeper and the credentials of
// the running session. Each test declares ScriptedDialogs before TestProgram, so the scripted
// answers outlive the program that asks for them.
class AppKeyTest : public QObject {
    Q_OBJECT
private slots:
    void validationKeepsDialogOpen_data();
    void validationKeepsDialogOpen();
    void builtInPairSavesFieldsAndSwitchesRoute();
    void customPairWithQuoteReadsBack();
    void cancelStillRebuildsContainer();
    void secretOfAnOlderStoreLeavesIt_data();
    void secretOfAnOlderStoreLeavesIt();
};

// Each row breaks one field only, so the message tells which check refused it. The key of two
// spaces has to count as empty, not as a malformed number.
void AppKeyTest::validationKeepsDialogOpen_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty key") << "  " << "s" << "请输入淘宝 App Key 值.";
    QTest::newRow("letters in key") << "12ab" << "s" << "输入的 App Key 值,格式不正确.";
    QTest::newRow("empty secret") << "12345" << "" << "请输入淘宝 App Secret 值.";
}

void AppKeyTest::validationKeepsDialogOpen() {
    QFETCH(QString, key);
    QFETCH(QString, secret);
    QFETCH(QString, message);
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = program.start();
    QVERIFY(w);
    QVERIFY(program.waitForFirstLoad());
    // Taken after the start has finished, so whatever the start writes to the row cannot pass for
    // a change made by the dialog.
    const QString before = rowText();
    dialogs.expect(kHintCaption, DialogIcon::Warning, message);
    whenDialogShows([&](AppKeyDialog* d) {
        // click() emits clicked() as well as toggled(), while setChecked() emits only the latter,
        // so this follows what a user's press sets off.
        d->customPair->click();
        d->appKey->setText(key);
        d->appSecret->setText(secret);
        d->okButton->click();
        QVERIFY(d->isVisible());
    });
    menuAction(w, Command::AppKeySettings)->trigger();
    QCOMPARE(rowText(), before);
    QCOMPARE(dialogs.problems(), QString());
}

void AppKeyTest::builtInPairSavesFieldsAndSwitchesRoute() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = program.start();
    QVERIFY(w);
    QVERIFY(program.waitForFirstLoad());
    // The starting point is the first built-in key over the relay. The later checks mean something
    // only because the dialog has to move away from both.
    QCOMPARE(startedApp().session().credentials().appKey, AppSettings::value(Setting::BuiltInKey1));
    QVERIFY(startedApp().session().credentials().useRelay);
    QVERIFY(startedApp().session().credentials().gatewayUrl.endsWith("/openapi/getdata.aspx"));

    dialogs.expect(kHintCaption, DialogIcon::Information, "配置完成,请确认");
    whenDialogShows([](AppKeyDialog* d) {
        QVERIFY(!d->appKey->isEnabled());
        d->appKey->setText("555");      // disabled, yet still saved
        d->appSecret->setText("sss");
        d->builtIn2->setChecked(true);
        d->useRelay->setChecked(false);
        d->retry->setChecked(true);
        d->relayAddress->setText(" 127.0.0.1:8080 ");
        d->okButton->click();
    });
    menuAction(w, Command::AppKeySettings)->trigger();
    // Read in column order: built-in pair, typed key, no secret in the row, second pair (counted
    // from 0), relay off, retry on, address without its spaces.
    QCOMPARE(rowText(), QStringLiteral("0|555||1|0|1|127.0.0.1:8080"));
    QCOMPARE(CustomAppSecret::kept(), QStringLiteral("sss"));
    // The saved 555 is not used for requests while a built-in pair is selected.
    QCOMPARE(startedApp().session().credentials().appKey, AppSettings::value(Setting::BuiltInKey2));
    QCOMPARE(startedApp().session().credentials().gatewayUrl, AppSettings::value(Setting::GatewayRestUrl));
    QCOMPARE(startedApp().session().credentials().gatewayReferer,
             AppSettings::value(Setting::GatewayRootUrl));
    QVERIFY(startedApp().session().credentials().retryOnIspError);
    // The container address carries the key, so it has to be rebuilt when the pair changes.
    QVERIFY(startedApp().session().credentials().containerUrl.endsWith(
        "?appkey=" + AppSettings::value(Setting::BuiltInKey2)));

    // Relay back on: the route is built from the address field at once.
    dialogs.expect(kHintCaption, DialogIcon::Information, "配置完成,请确认");
    // The address is not typed again here, so the relay route below can only come from the saved
    // one.
    whenDialogShows([](AppKeyDialog* d) {
        QCOMPARE(d->appKey->text(), QStringLiteral("555"));
        QVERIFY(d->builtIn2->isChecked());
        d->useRelay->setChecked(true);
        d->okButton->click();
    });
    menuAction(w, Command::AppKeySettings)->trigger();
    QCOMPARE(startedApp().session().credentials().gatewayUrl,
             QStringLiteral("http://127.0.0.1:8080/openapi/getdata.aspx"));
    QCOMPARE(startedApp().session().credentials().gatewayReferer, QStringLiteral("http://127.0.0.1:8080"));
    QCOMPARE(dialogs.problems(), QString());
}

void AppKeyTest::customPairWithQuoteReadsBack() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = program.start();
    QVERIFY(w);
    QVERIFY(program.waitForFirstLoad());
    dialogs.expect(kHintCaption, DialogIcon::Information, "配置完成,请确认");
    whenDialogShows([](AppKeyDialog* d) {
        d->customPair->click();
        QVERIFY(!d->builtIn1->isEnabled());
        d->appKey->setText(" 12345678 ");
        // The quote would end an SQL string literal early if the secret were pasted into a
        // statement unescaped.
        d->appSecret->setText("ab'cd");
        d->okButton->click();
    });
    menuAction(w, Command::AppKeySettings)->trigger();
    QCOMPARE(startedApp().session().credentials().appKey, QStringLiteral("12345678"));
    QCOMPARE(startedApp().session().credentials().appSecret, QStringLiteral("ab'cd"));
    // Kept apart, owner-only; nowhere in the store or its log.
    QCOMPARE(rowText(), QStringLiteral("1|12345678||0|1|0|") + scalarSql(appDb(), "select IP from _AppKey").toString());
    // For a file of the current user Qt reports the owner bits a second time as user bits, hence
    // four flags. The comparison is exact, so a group or other bit fails it.
    QCOMPARE(QFile::permissions(CustomAppSecret::place().file),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    program.stop();
    // With write-ahead logging a written page can sit in the log before it reaches the main file,
    // so both are searched.
    for (const QString& file : {program.databaseFile(), program.databaseFile() + "-wal"})
        QVERIFY2(!fileBytes(file).contains("ab'cd"), qPrintable(file));

    w = program.start();
    QVERIFY(w);
    QVERIFY(program.waitForFirstLoad());
    QCOMPARE(startedApp().session().credentials().appSecret, QStringLiteral("ab'cd"));
    whenDialogShows([](AppKeyDialog* d) {
        QVERIFY(d->customPair->isChecked());
        QVERIFY(d->appKey->isEnabled());
        QCOMPARE(d->appSecret->text(), QStringLiteral("ab'cd"));
        // The echo mode changes only what is painted; text() still returns the real secret, as the
        // line above relies on.
        QCOMPARE(d->appSecret->echoMode(), QLineEdit::Password);
    });
    menuAction(w, Command::AppKeySettings)->trigger();
    QCOMPARE(dialogs.problems(), QString());
}

void AppKeyTest::cancelStillRebuildsContainer() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = program.start();
    QVERIFY(w);
    QVERIFY(program.waitForFirstLoad());
    // The container address is emptied in the session first, so it can be filled again only if
    // cancelling rebuilds it.
    AppCredentials withoutContainer = startedApp().session().credentials();
    withoutContainer.containerUrl.clear();
    startedApp().session().setCredentials(withoutContainer);
    whenDialogShows([](AppKeyDialog* d) { d->cancelButton->click(); });
    menuAction(w, Command::AppKeySettings)->trigger();
    QCOMPARE(startedApp().session().credentials().containerUrl,
             AppSettings::value(Setting::ContainerUrl) +
                 "?appkey=" + startedApp().session().credentials().appKey);
    QCOMPARE(dialogs.problems(), QString());
}

void AppKeyTest::secretOfAnOlderStoreLeavesIt_data() {
    QTest::addColumn<bool>("keeperBlocked");
    QTest::newRow("kept apart") << false;
    QTest::newRow("keeper cannot take it") << true;
}

// An earlier release left the custom secret in the row. It moves to the keeper at start and the
// row forgets it; when the keeper cannot take it, the seller hears so and the row keeps it, and a
// new secret the dialog cannot keep is not saved either. The requests sign with it all along.
void AppKeyTest::secretOfAnOlderStoreLeavesIt() {
    QFETCH(bool, keeperBlocked);
    ScriptedDialogs dialogs;
    TestProgram program;
    // Opens the store without starting the program, so that the old kind of row can be planted
    // before the start reads it.
    QVERIFY(program.openStore());
    // The spaces around the secret tell the stored text from the used one: a row left alone keeps
    // " old-secret ", while the session signs with "old-secret".
    runSql(appDb(), "update _AppKey set bCheck=1, appkey='12345', AppSecret=' old-secret '");
    Database::close();
    if (keeperBlocked) {
        blockKeeper();
        dialogs.expectPrefix(kHintCaption, DialogIcon::Warning,
                             "自定义 App Secret 仍以明文保存在数据库中: 无法把它转存到系统钥匙串或文件(");
    }
    MainWindow* w = program.start();
    QVERIFY(w);
    QVERIFY(program.waitForFirstLoad());
    QCOMPARE(dialogs.problems(), QString());
    QCOMPARE(startedApp().session().credentials().appKey, QStringLiteral("12345"));
    QCOMPARE(startedApp().session().credentials().appSecret, QStringLiteral("old-secret"));
    // The default address is read from the row rather than written out here, so the test does not
    // depend on its value.
    const QString relay = scalarSql(appDb(), "select IP from _AppKey").toString();
    QCOMPARE(rowText(), QStringLiteral("1|12345|%1|0|1|0|%2").arg(keeperBlocked ? " old-secret " : "", relay));
    QCOMPARE(CustomAppSecret::kept(), keeperBlocked ? QString() : QStringLiteral("old-secret"));
    if (!keeperBlocked) {
        // Not even in the page's free space or the log.
        program.stop();
        for (const QString& file : {program.databaseFile(), program.databaseFile() + "-wal"})
            QVERIFY2(!fileBytes(file).contains("old-secret"), qPrintable(file));
        return;
    }

    dialogs.expectPrefix(kHintCaption, DialogIcon::Warning, "自定义 App Secret 仍以明文保存在数据库中")
        .expectPrefix(kHintCaption, DialogIcon::Warning, "无法保存 App Secret(无法写入文件 ");
    whenDialogShows([](AppKeyDialog* d) {
        QCOMPARE(d->appSecret->text(), QStringLiteral("old-secret"));
        d->appSecret->setText("new-secret");
        d->okButton->click();
        QVERIFY(d->isVisible());
    });
    menuAction(w, Command::AppKeySettings)->trigger();
    QCOMPARE(dialogs.problems(), QString());
    // The refused save changes neither the row nor the session, so the old secret stays in use
    // with its spaces still stored.
    QCOMPARE(rowText(), QStringLiteral("1|12345| old-secret |0|1|0|") + relay);
    QCOMPARE(startedApp().session().credentials().appSecret, QStringLiteral("old-secret"));
}

// The dialog is a widget, so the test needs the full QApplication that this macro creates.
QTEST_MAIN(AppKeyTest)
#include "tst_taobao_appkey.moc"
