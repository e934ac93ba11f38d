// The credential dialog: validation, what is saved, and the record used by the next request.
#include "common/AppInfo.h"
#include "common/AppSettings.h"
#include "app/MainWindow.h"
#include "store/Database.h"
#include "store/SqlRun.h"
#include "support/ScriptedDialogs.h"
#include "support/TestProgram.h"
#include "support/WindowParts.h"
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
    QTimer::singleShot(0, [steps] {
        auto* dialog = qobject_cast<AppKeyDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        steps(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

QString rowText() {
    return scalarSql(appDb(), "select bCheck || '|' || appkey || '|' || AppSecret || '|' || SelectKey || '|' || IsTower "
                              "|| '|' || IsRetry || '|' || IP from _AppKey").toString();
}
} // namespace

class AppKeyTest : public QObject {
    Q_OBJECT
private slots:
    void validationKeepsDialogOpen_data();
    void validationKeepsDialogOpen();
    void builtInPairSavesFieldsAndSwitchesRoute();
    void customPairWithQuoteReadsBack();
    void cancelStillRebuildsContainer();
};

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
    const QString before = rowText();
    dialogs.expect(kHintCaption, DialogIcon::Warning, message);
    whenDialogShows([&](AppKeyDialog* d) {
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
    QCOMPARE(rowText(), QStringLiteral("0|555|sss|1|0|1|127.0.0.1:8080"));
    QCOMPARE(startedApp().session().credentials().appKey, AppSettings::value(Setting::BuiltInKey2));
    QCOMPARE(startedApp().session().credentials().gatewayUrl, AppSettings::value(Setting::GatewayRestUrl));
    QCOMPARE(startedApp().session().credentials().gatewayReferer,
             AppSettings::value(Setting::GatewayRootUrl));
    QVERIFY(startedApp().session().credentials().retryOnIspError);
    QVERIFY(startedApp().session().credentials().containerUrl.endsWith(
        "?appkey=" + AppSettings::value(Setting::BuiltInKey2)));

    // Relay back on: the route is built from the address field at once.
    dialogs.expect(kHintCaption, DialogIcon::Information, "配置完成,请确认");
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
        d->appSecret->setText("ab'cd");
        d->okButton->click();
    });
    menuAction(w, Command::AppKeySettings)->trigger();
    QCOMPARE(startedApp().session().credentials().appKey, QStringLiteral("12345678"));
    QCOMPARE(startedApp().session().credentials().appSecret, QStringLiteral("ab'cd"));
    program.stop();

    w = program.start();
    QVERIFY(w);
    QVERIFY(program.waitForFirstLoad());
    QCOMPARE(startedApp().session().credentials().appSecret, QStringLiteral("ab'cd"));
    whenDialogShows([](AppKeyDialog* d) {
        QVERIFY(d->customPair->isChecked());
        QVERIFY(d->appKey->isEnabled());
        QCOMPARE(d->appSecret->text(), QStringLiteral("ab'cd"));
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

QTEST_MAIN(AppKeyTest)
#include "tst_taobao_appkey.moc"
