// The main window's account drop-down: remembered account, picking one, the relay suffix.
#include "app/MainWindow.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"
#include "store/Database.h"
#include "support/ScriptedDialogs.h"
#include "support/TestProgram.h"
#include "support/WindowParts.h"

#include <QComboBox>
#include <QTest>

class AccountDropDownTest : public QObject {
    Q_OBJECT
private slots:
    void rememberedAccountAndPicking();
    void forgottenAccountSelectsNothing();
};

namespace {
// Puts two rows straight into the store. Insertion order matters, because the tests address them
// by position in the drop-down: index 0 is 小雀 旗舰店 and index 1 is O'Neil#2.
void addAccounts() {
    runSql(appDb(), "insert into _Account(UserName,Password,remark) values(?,?,''),(?,?,'')",
           {"小雀 旗舰店", "PW1", "O'Neil#2", "PW2"});
}
} // namespace

void AccountDropDownTest::rememberedAccountAndPicking() {
    ScriptedDialogs dialogs;
    TestProgram program;
    QVERIFY(program.openStore());
    addAccounts();
    // Start-up picks the account from this parameter, so it has to be written before
    // program.start().
    SetParameter(Parameter::LastAccount, "O'Neil#2");
    Database::close();
    MainWindow* w = program.start();
    QVERIFY(w);
    QVERIFY(program.waitForFirstLoad());
    QComboBox* box = part<QComboBox>(w, "accountChoice");
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->currentText(), QStringLiteral("O'Neil#2"));
    QCOMPARE(startedApp().session().accountName(), QStringLiteral("O'Neil#2"));
    QCOMPARE(startedApp().session().accountPassword(), QStringLiteral("PW2"));
    // The '#' has to become %23, since a bare one would end the query part of a URL. The
    // apostrophe stays as it is.
    QCOMPARE(startedApp().session().accountQuerySuffix(),
             QStringLiteral("&codeid=O'Neil%232&vxversion=3.7.1.7"));

    // In Qt, setCurrentIndex does not emit activated, which is reserved for a choice made by the
    // user, so the signal is emitted by hand.
    box->setCurrentIndex(0);
    emit box->activated(0);
    QCOMPARE(GetParameter(Parameter::LastAccount), QStringLiteral("小雀 旗舰店"));
    QCOMPARE(startedApp().session().accountPassword(), QStringLiteral("PW1"));
    // Percent-encoded UTF-8: 小 gives %E5%B0%8F, and the blank gives %20 rather than '+'.
    QCOMPARE(startedApp().session().accountQuerySuffix(),
             QStringLiteral("&codeid=%E5%B0%8F%E9%9B%80%20%E6%97%97%E8%88%B0%E5%BA%97&vxversion=3.7.1.7"));
    QCOMPARE(dialogs.problems(), QString());
}

void AccountDropDownTest::forgottenAccountSelectsNothing() {
    ScriptedDialogs dialogs;
    TestProgram program;
    QVERIFY(program.openStore());
    addAccounts();
    SetParameter(Parameter::LastAccount, "已删除的帐号");
    Database::close();
    MainWindow* w = program.start();
    QVERIFY(w);
    QVERIFY(program.waitForFirstLoad());
    // A remembered name without a matching row leaves the box at -1, Qt's "no current item",
    // instead of falling back to the first account.
    QCOMPARE(part<QComboBox>(w, "accountChoice")->currentIndex(), -1);
    QVERIFY(startedApp().session().accountName().isEmpty());
    QVERIFY(startedApp().session().accountPassword().isEmpty());
    QCOMPARE(dialogs.problems(), QString());
}

QTEST_MAIN(AccountDropDownTest)
#include "tst_accounts_dropdown.moc"
