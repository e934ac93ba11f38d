/*
 * Drives the account list and edit dialogs through their child widgets and actions, then compares
 * what they show with what the _Account table holds. A typical test inserts rows, opens an
 * AccountListDialog, schedules the user's steps with whenEditDialogOpens() and then calls
 * trigger(), which blocks while the edit dialog is open. The steps copy what they see into local
 * variables, and the checks follow once trigger() has returned. Message boxes are announced
 * beforehand through the shared ScriptedDialogs object, and cleanup() fails the test if that
 * object reports problems. The last two tests open AccountEditDialog directly, without the list.
 */
#include "accounts/AccountPassword.h"
#include "accounts/ui/AccountListDialog.h"
#include "accounts/ui/AccountEditDialog.h"
#include "common/AppInfo.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

namespace {
const QString kHint = QStringLiteral("提示");

// One row as it lies in the table, read without AccountStore, so blanks around a name and the
// protected form of the password remain visible.
struct StoredAccount {
    QString userName;
    QString password; // protected
    QString remark;
};

// What the person at the edit dialog does, given its boxes.
struct EditDialog {
    // Borrowed, like the box pointers below: this struct must not outlive the dialog.
    AccountEditDialog& dialog;
    QLineEdit* name;
    QLineEdit* password;
    QPlainTextEdit* remark;
    QPushButton* ok;

    // Looks the boxes up by object name. findChild returns null for an unknown name, so these
    // names have to match the ones set in the dialog.
    explicit EditDialog(AccountEditDialog& d)
        : dialog(d), name(d.findChild<QLineEdit*>(QStringLiteral("userNameEdit"))),
          password(d.findChild<QLineEdit*>(QStringLiteral("passwordEdit"))),
          remark(d.findChild<QPlainTextEdit*>(QStringLiteral("remarkEdit"))),
          ok(d.findChild<QPushButton*>(QStringLiteral("okButton"))) {}

    // Replaces the contents of the three boxes without sending key events, so focus stays where it
    // was.
    void fill(const QString& nameText, const QString& passwordText, const QString& remarkText) {
        name->setText(nameText);
        password->setText(passwordText);
        remark->setPlainText(remarkText);
    }
};
} // namespace

class AccountsWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void listShowsRowsInDatabaseOrder();
    void addRefusesMissingValues_data();
    void addRefusesMissingValues();
    void addStoresTrimmedNameAndTypedValues();
    void addAfterModifyStartsEmpty();
    void duplicateNames_data();
    void duplicateNames();
    void renameKeepsStoredPassword_data();
    void renameKeepsStoredPassword();
    void modifyWithNewPassword();
    void nothingSelected_data();
    void nothingSelected();
    void deleteOneRowNamesIt_data();
    void deleteOneRowNamesIt();
    void deleteSeveralRowsAsksOnce();
    void selectAllThenDelete();
    void enterMovesToNextBoxAndEscapeCancels();
    void databaseErrorKeepsDialogOpen();

private:
    qint64 insertAccount(const QString& name, const QString& plainPassword, const QString& remark = {});
    void insertStored(const QString& name, const QString& storedPassword, const QString& remark = {});
    QList<StoredAccount> storedAccounts();
    QTreeWidget* list(AccountListDialog& admin);
    QString statusText(AccountListDialog& admin);
    void trigger(AccountListDialog& admin, const char* action);
    // Runs `steps` once the edit dialog is open; Cancel closes it if the steps leave it open.
    void whenEditDialogOpens(std::function<void(EditDialog&)> steps);

    // Holds the database file, so it has to exist before the connection opens and outlast it.
    std::unique_ptr<QTemporaryDir> folder;
    QSqlDatabase db;
    std::unique_ptr<ScriptedDialogs> dialogs;
    // Set when the scheduled steps find the dialog. Tests check it because the locals filled by
    // the steps would otherwise just hold their initial values. A test that opens the dialog twice
    // has to reset it in between.
    bool editDialogSeen = false;
};

void AccountsWindowsTest::init() {
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("accounts-windows"));
    db.setDatabaseName(folder->filePath(QStringLiteral("TBData.db")));
    QVERIFY(db.open());
    QSqlQuery create(db);
    QVERIFY2(create.exec(QStringLiteral("create table _Account (Uniqid integer primary key autoincrement, "
                                        "UserName nvarchar(128) not null default '' collate nocase, "
                                        "Password nvarchar(256) not null default '' collate nocase, "
                                        "remark nvarchar(256) not null default '' collate nocase)")),
             qPrintable(create.lastError().text()));
    // Created anew for each test, so expectations left over from one test cannot satisfy the next.
    dialogs = std::make_unique<ScriptedDialogs>();
    editDialogSeen = false;
}

void AccountsWindowsTest::cleanup() {
    // Read before the object is destroyed but checked at the very end: a failing QVERIFY2 returns
    // at once and would leave the connection registered for the next init().
    const QString problems = dialogs->problems();
    dialogs.reset();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("accounts-windows"));
    // Deleted after the connection is closed, because Windows does not let an open file be
    // removed.
    folder.reset();
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

// Stores the password in protected form, as the dialogs expect it. Autoincrement ids only grow, so
// the largest one belongs to the row just added.
qint64 AccountsWindowsTest::insertAccount(const QString& name, const QString& plainPassword,
                                          const QString& remark) {
    insertStored(name, ProtectPassword(plainPassword).stored, remark);
    QSqlQuery query(db);
    query.exec(QStringLiteral("select max(Uniqid) from _Account"));
    query.next();
    return query.value(0).toLongLong();
}

// Writes the password text exactly as given, which lets a test plant one that ProtectPassword did
// not make. A null remark is turned into an empty string because the column is declared "not
// null".
void AccountsWindowsTest::insertStored(const QString& name, const QString& storedPassword,
                                       const QString& remark) {
    QSqlQuery query(db);
    query.prepare(QStringLiteral("insert into _Account(UserName, Password, remark) values(?, ?, ?)"));
    query.addBindValue(name);
    query.addBindValue(storedPassword);
    query.addBindValue(remark.isNull() ? QStringLiteral("") : remark);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
}

// Ordering by id means that position 0 is the first row inserted, which the tests rely on when
// they index the result.
QList<StoredAccount> AccountsWindowsTest::storedAccounts() {
    QList<StoredAccount> rows;
    QSqlQuery query(db);
    query.exec(QStringLiteral("select UserName, Password, remark from _Account order by Uniqid"));
    while (query.next())
        rows.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString()});
    return rows;
}

QTreeWidget* AccountsWindowsTest::list(AccountListDialog& admin) {
    return admin.findChild<QTreeWidget*>(QStringLiteral("accountList"));
}

QString AccountsWindowsTest::statusText(AccountListDialog& admin) {
    return admin.findChild<QLabel*>(QStringLiteral("statusText"))->text();
}

// Runs the action synchronously. If it opens a modal dialog, this call returns after that dialog
// has closed, so the steps for the dialog must be scheduled beforehand. A missing action is
// reported by name, but the failed check leaves just this helper and not the calling test.
void AccountsWindowsTest::trigger(AccountListDialog& admin, const char* action) {
    QAction* found = admin.findChild<QAction*>(QString::fromLatin1(action));
    QVERIFY2(found, action);
    found->trigger();
}

void AccountsWindowsTest::whenEditDialogOpens(std::function<void(EditDialog&)> steps) {
    // A zero timer fires as soon as an event loop runs, which here is the loop of the modal
    // dialog. The steps are captured by value because this function has returned by then; the
    // test's locals they refer to are still alive, since the test is waiting in trigger().
    QTimer::singleShot(0, this, [this, steps] {
        auto* dialog = qobject_cast<AccountEditDialog*>(QApplication::activeModalWidget());
        // Without an edit dialog the steps are skipped and editDialogSeen stays false, which the
        // tests then report.
        if (!dialog)
            return;
        editDialogSeen = true;
        EditDialog edit(*dialog);
        steps(edit);
        // A dialog left open would keep trigger() from ever returning.
        if (dialog->isVisible())
            dialog->reject();
    });
}

// "zeta" is inserted first and stays first, so the list follows the table and not the alphabet.
// Its surrounding blanks are gone in the view.
void AccountsWindowsTest::listShowsRowsInDatabaseOrder() {
    insertAccount(QStringLiteral("  zeta  "), QStringLiteral("pw1"), QStringLiteral("第一"));
    insertAccount(QStringLiteral("alpha"), QStringLiteral("pw2"), QStringLiteral("second\nline"));
    AccountListDialog admin(db);
    QCOMPARE(admin.windowTitle(), QStringLiteral("店铺帐号管理"));
    admin.show();
    QTreeWidget* view = list(admin);
    QCOMPARE(view->headerItem()->text(0), QStringLiteral("淘宝会员名"));
    QCOMPARE(view->headerItem()->text(1), QStringLiteral("密码"));
    QCOMPARE(view->headerItem()->text(2), QStringLiteral("描述"));
    QCOMPARE(view->topLevelItemCount(), 2);
    QCOMPARE(view->topLevelItem(0)->text(0), QStringLiteral("zeta"));
    // A fixed mask of eight asterisks: the password here is "pw1", so the mask does not give away
    // the length.
    QCOMPARE(view->topLevelItem(0)->text(1), QStringLiteral("********"));
    QCOMPARE(view->topLevelItem(0)->text(2), QStringLiteral("第一"));
    QCOMPARE(view->topLevelItem(1)->text(0), QStringLiteral("alpha"));
    QCOMPARE(statusText(admin), QStringLiteral(" 共 2 项"));
}

void AccountsWindowsTest::addRefusesMissingValues_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focusedBox");
    QTest::newRow("empty name") << ""
                                << "pw"
                                << "请输入淘宝会员名."
                                << "userNameEdit";
    QTest::newRow("blank name") << " \t "
                                << "pw"
                                << "请输入淘宝会员名."
                                << "userNameEdit";
    QTest::newRow("empty password") << "shop"
                                    << ""
                                    << "请输入密码."
                                    << "passwordEdit";
    // With both boxes empty a single message is expected, the one about the name, so the name has
    // to be checked first and the check has to stop there.
    QTest::newRow("both empty: name first") << ""
                                            << ""
                                            << "请输入淘宝会员名."
                                            << "userNameEdit";
}

void AccountsWindowsTest::addRefusesMissingValues() {
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(QString, focusedBox);
    AccountListDialog admin(db);
    admin.show();
    dialogs->expect(kHint, DialogIcon::Warning, message);
    bool stayedOpen = false;
    QString focused;
    whenEditDialogOpens([&](EditDialog& edit) {
        edit.fill(name, password, QStringLiteral("remark"));
        // The name box has the focus when the dialog opens for adding. Moving it to the remark
        // first proves that the refusal is what sets it.
        edit.remark->setFocus();
        edit.ok->click();
        // Has to be noted inside the steps, because the helper closes the dialog right after them.
        stayedOpen = edit.dialog.isVisible();
        focused = edit.dialog.focusWidget() ? edit.dialog.focusWidget()->objectName() : QString();
    });
    trigger(admin, "addAccountAction");
    QVERIFY(editDialogSeen);
    QVERIFY(stayedOpen);
    QCOMPARE(focused, focusedBox);
    QVERIFY(storedAccounts().isEmpty());
}

// The name loses its outer blanks, whereas the password and the remark are kept as typed,
// including blanks, quotes and the line break.
void AccountsWindowsTest::addStoresTrimmedNameAndTypedValues() {
    insertAccount(QStringLiteral("first"), QStringLiteral("pw"));
    AccountListDialog admin(db);
    admin.show();
    QString caption;
    bool boxesEmpty = false;
    whenEditDialogOpens([&](EditDialog& edit) {
        caption = edit.dialog.windowTitle();
        boxesEmpty = edit.name->text().isEmpty() && edit.password->text().isEmpty() &&
                     edit.remark->toPlainText().isEmpty();
        edit.fill(QStringLiteral("  O'Brien 店  "), QStringLiteral(" p'w 密码 "),
                  QStringLiteral(" it's\n两行 "));
        edit.ok->click();
    });
    trigger(admin, "addAccountAction");
    QVERIFY(editDialogSeen);
    QCOMPARE(caption, QStringLiteral("添加店铺帐号"));
    QVERIFY(boxesEmpty);

    const QList<StoredAccount> rows = storedAccounts();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1].userName, QStringLiteral("O'Brien 店"));
    QCOMPARE(UnprotectPassword(rows[1].password), QStringLiteral(" p'w 密码 "));
    // Confirms that the table does not hold the readable text; the line above shows that it can
    // still be recovered.
    QVERIFY(!rows[1].password.contains(QStringLiteral("密码")));
    QCOMPARE(rows[1].remark, QStringLiteral(" it's\n两行 "));
    // The list was refreshed after OK.
    QCOMPARE(list(admin)->topLevelItemCount(), 2);
    QCOMPARE(list(admin)->topLevelItem(1)->text(0), QStringLiteral("O'Brien 店"));
    QCOMPARE(statusText(admin), QStringLiteral(" 共 2 项"));
}

// The list's modify action fills the boxes with a row. A later add must not show any of that.
void AccountsWindowsTest::addAfterModifyStartsEmpty() {
    insertAccount(QStringLiteral("shop"), QStringLiteral("pw"), QStringLiteral("note"));
    AccountListDialog admin(db);
    admin.show();
    list(admin)->topLevelItem(0)->setSelected(true);
    whenEditDialogOpens([](EditDialog&) {}); // looked at, then cancelled
    trigger(admin, "modifyAccountAction");
    QVERIFY(editDialogSeen);

    // Still true from the first dialog. Without the reset, the check after the second trigger
    // would pass even if no dialog had opened.
    editDialogSeen = false;
    QString caption, nameText, passwordText, remarkText;
    whenEditDialogOpens([&](EditDialog& edit) {
        caption = edit.dialog.windowTitle();
        nameText = edit.name->text();
        passwordText = edit.password->text();
        remarkText = edit.remark->toPlainText();
    });
    trigger(admin, "addAccountAction");
    QVERIFY(editDialogSeen);
    QCOMPARE(caption, QStringLiteral("添加店铺帐号"));
    QCOMPARE(nameText, QString());
    QCOMPARE(passwordText, QString());
    QCOMPARE(remarkText, QString());
    // Both dialogs were cancelled, so the table still has its one row.
    QCOMPARE(storedAccounts().size(), 1);
}

void AccountsWindowsTest::duplicateNames_data() {
    QTest::addColumn<int>("modifiedRow"); // -1 adds
    QTest::addColumn<QString>("typedName");
    QTest::addColumn<bool>("refused");
    QTest::newRow("add an existing name") << -1 << "beta" << true;
    // Trimmed to "ALPHA" and compared without regard to case, this clashes with "alpha".
    QTest::newRow("add differing in case and blanks") << -1 << "  ALPHA " << true;
    QTest::newRow("add a new name") << -1 << "gamma" << false;
    QTest::newRow("rename onto another row") << 1 << "alpha" << true;
    QTest::newRow("keep own name") << 0 << "alpha" << false;
    // A row does not clash with itself, so changing just the case of its own name is allowed and
    // the new spelling is stored.
    QTest::newRow("own name in other case") << 0 << "Alpha" << false;
}

void AccountsWindowsTest::duplicateNames() {
    QFETCH(int, modifiedRow);
    QFETCH(QString, typedName);
    QFETCH(bool, refused);
    insertAccount(QStringLiteral("alpha"), QStringLiteral("pw-a"));
    insertAccount(QStringLiteral("beta"), QStringLiteral("pw-b"));
    AccountListDialog admin(db);
    admin.show();
    if (refused) {
        // The message quotes the trimmed name, so for "  ALPHA " it says "ALPHA", while the box
        // keeps the blanks.
        dialogs->expect(kHint, DialogIcon::Warning,
                        QStringLiteral("淘宝会员名:\"%1\" 已存在,请重新输入.").arg(typedName.trimmed()));
    }
    bool stayedOpen = false;
    QString focused, selectedText;
    whenEditDialogOpens([&](EditDialog& edit) {
        edit.name->setText(typedName);
        // An added account needs a password. When modifying, the box is left as the dialog filled
        // it, which means the password is kept.
        if (modifiedRow < 0)
            edit.password->setText(QStringLiteral("new-pw"));
        edit.ok->click();
        stayedOpen = edit.dialog.isVisible();
        focused = edit.dialog.focusWidget() ? edit.dialog.focusWidget()->objectName() : QString();
        selectedText = edit.name->selectedText();
    });
    // Selecting after the steps were scheduled is fine, since the timer cannot fire before an
    // event loop runs.
    if (modifiedRow >= 0)
        list(admin)->topLevelItem(modifiedRow)->setSelected(true);
    trigger(admin, modifiedRow < 0 ? "addAccountAction" : "modifyAccountAction");
    QVERIFY(editDialogSeen);
    QCOMPARE(stayedOpen, refused);

    QStringList names;
    for (const StoredAccount& row : storedAccounts())
        names << row.userName;
    if (refused) {
        QCOMPARE(focused, QStringLiteral("userNameEdit"));
        // The whole typed text is selected, blanks included, so that the next key press replaces
        // it.
        QCOMPARE(selectedText, typedName);
        QCOMPARE(names, (QStringList{QStringLiteral("alpha"), QStringLiteral("beta")}));
    } else if (modifiedRow < 0) {
        QCOMPARE(names.size(), 3);
        QCOMPARE(names.last(), typedName.trimmed());
    } else {
        QCOMPARE(names.size(), 2);
        // The row is changed in place: the count stays 2 and the new name appears at the same
        // position.
        QCOMPARE(names[modifiedRow], typedName.trimmed());
    }
}

void AccountsWindowsTest::renameKeepsStoredPassword_data() {
    QTest::addColumn<QString>("storedPassword");
    QTest::newRow("made by protect") << ProtectPassword(QStringLiteral("p@ss 密码")).stored;
    // Stored under another key or alphabet: kept exactly, so it is still readable under that one.
    QTest::newRow("not made under this key") << QStringLiteral("zzzzQQQQ1234abcd9876");
}

void AccountsWindowsTest::renameKeepsStoredPassword() {
    QFETCH(QString, storedPassword);
    // A row in front of the edited one shows that the update reaches the selected row and leaves
    // its neighbour alone.
    insertStored(QStringLiteral("other"), ProtectPassword(QStringLiteral("x")).stored);
    insertStored(QStringLiteral("  old name "), storedPassword, QStringLiteral("note"));
    AccountListDialog admin(db);
    admin.show();
    list(admin)->topLevelItem(1)->setSelected(true);
    QString caption, shownName, shownPassword, shownRemark;
    whenEditDialogOpens([&](EditDialog& edit) {
        caption = edit.dialog.windowTitle();
        shownName = edit.name->text();
        shownPassword = edit.password->text();
        shownRemark = edit.remark->toPlainText();
        edit.name->setText(QStringLiteral(" new name "));
        edit.remark->setPlainText(QStringLiteral("changed"));
        edit.ok->click();
    });
    trigger(admin, "modifyAccountAction");
    QVERIFY(editDialogSeen);
    QCOMPARE(caption, QStringLiteral("修改店铺帐号"));
    QCOMPARE(shownName, QStringLiteral("old name"));
    // A fixed placeholder stands in the box instead of the password, whatever the stored text is.
    // If it is still there unchanged at OK, the stored password is left alone.
    QCOMPARE(shownPassword, QStringLiteral("****81679588****"));
    QCOMPARE(shownRemark, QStringLiteral("note"));

    const QList<StoredAccount> rows = storedAccounts();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1].userName, QStringLiteral("new name"));
    // Compares the stored text itself. Unprotecting and protecting the password again would not do
    // for the second data row, which was not made under this key.
    QCOMPARE(rows[1].password, storedPassword);
    QCOMPARE(rows[1].remark, QStringLiteral("changed"));
    QCOMPARE(rows[0].userName, QStringLiteral("other"));
    QCOMPARE(list(admin)->topLevelItem(1)->text(0), QStringLiteral("new name"));
}

void AccountsWindowsTest::modifyWithNewPassword() {
    insertAccount(QStringLiteral("shop"), QStringLiteral("old"));
    AccountListDialog admin(db);
    admin.show();
    list(admin)->topLevelItem(0)->setSelected(true);
    whenEditDialogOpens([&](EditDialog& edit) {
        // One character longer than the placeholder. It must count as a new password, so the
        // dialog has to compare the whole text and not just its beginning.
        edit.password->setText(QStringLiteral("****81679588****x"));
        edit.ok->click();
    });
    trigger(admin, "modifyAccountAction");
    QVERIFY(editDialogSeen);
    QCOMPARE(UnprotectPassword(storedAccounts().value(0).password), QStringLiteral("****81679588****x"));
}

void AccountsWindowsTest::nothingSelected_data() {
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QString>("message");
    QTest::newRow("modify") << QByteArray("modifyAccountAction") << "请选择要修改的店铺帐号.";
    QTest::newRow("delete") << QByteArray("deleteAccountAction") << "请选择要删除的项";
}

void AccountsWindowsTest::nothingSelected() {
    QFETCH(QByteArray, action);
    QFETCH(QString, message);
    insertAccount(QStringLiteral("shop"), QStringLiteral("pw"));
    AccountListDialog admin(db);
    admin.show();
    // Qt keeps the current item and the selection separately, so both are cleared to leave the
    // action nothing to work on.
    list(admin)->setCurrentItem(nullptr);
    list(admin)->clearSelection();
    dialogs->expect(kHint, DialogIcon::Warning, message);
    trigger(admin, action.constData());
    // The action must stop after its message, with no edit dialog opened.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(storedAccounts().size(), 1);
}

void AccountsWindowsTest::deleteOneRowNamesIt_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("remaining");
    // The answer travels as an int column and is turned back into a DialogAnswer where the
    // question is announced.
    QTest::newRow("yes") << int(DialogAnswer::Yes) << QStringList{"a", "c"};
    QTest::newRow("no") << int(DialogAnswer::No) << QStringList{"a", "b'x", "c"};
}

void AccountsWindowsTest::deleteOneRowNamesIt() {
    QFETCH(int, answer);
    QFETCH(QStringList, remaining);
    insertAccount(QStringLiteral("a"), QStringLiteral("1"));
    // Stored with blanks to show that the question names the account as the list does, trimmed to
    // "b'x".
    insertAccount(QStringLiteral(" b'x "), QStringLiteral("2"));
    insertAccount(QStringLiteral("c"), QStringLiteral("3"));
    AccountListDialog admin(db);
    admin.show();
    list(admin)->topLevelItem(1)->setSelected(true);
    dialogs->expect(kHint, DialogIcon::Question, QStringLiteral("是否要删除: b'x"), DialogAnswer(answer));
    trigger(admin, "deleteAccountAction");
    QStringList names;
    // Read straight from the table, where the name still has its blanks, so it is trimmed before
    // comparing.
    for (const StoredAccount& row : storedAccounts())
        names << row.userName.trimmed();
    QCOMPARE(names, remaining);
    // The view and the count must agree with the table after either answer: 2 rows after Yes, 3
    // after No.
    QCOMPARE(list(admin)->topLevelItemCount(), remaining.size());
    QCOMPARE(statusText(admin), QStringLiteral(" 共 %1 项").arg(remaining.size()));
}

void AccountsWindowsTest::deleteSeveralRowsAsksOnce() {
    for (const char* name : {"a", "b", "c", "d"})
        insertAccount(QString::fromLatin1(name), QStringLiteral("pw"));
    AccountListDialog admin(db);
    admin.show();
    // Rows 0, 2 and 3 leave a gap at "b". The deletion has to go by the selected rows and not by a
    // range, and one question giving the number covers all three.
    list(admin)->topLevelItem(0)->setSelected(true);
    list(admin)->topLevelItem(2)->setSelected(true);
    list(admin)->topLevelItem(3)->setSelected(true);
    dialogs->expect(kHint, DialogIcon::Question, QStringLiteral("是否要删除选中的 3 个项?"),
                    DialogAnswer::Yes);
    trigger(admin, "deleteAccountAction");
    const QList<StoredAccount> rows = storedAccounts();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].userName, QStringLiteral("b"));
    QCOMPARE(statusText(admin), QStringLiteral(" 共 1 项"));
}

void AccountsWindowsTest::selectAllThenDelete() {
    for (const char* name : {"a", "b", "c"})
        insertAccount(QString::fromLatin1(name), QStringLiteral("pw"));
    AccountListDialog admin(db);
    admin.show();
    trigger(admin, "selectAllAction");
    QCOMPARE(list(admin)->selectedItems().size(), 3);
    dialogs->expect(kHint, DialogIcon::Question, QStringLiteral("是否要删除选中的 3 个项?"),
                    DialogAnswer::Yes);
    trigger(admin, "deleteAccountAction");
    QVERIFY(storedAccounts().isEmpty());
    // An emptied list still shows a count, 0, rather than a blank status.
    QCOMPARE(statusText(admin), QStringLiteral(" 共 0 项"));
}

void AccountsWindowsTest::enterMovesToNextBoxAndEscapeCancels() {
    AccountStore store(db);
    AccountEditDialog dialog(store);
    dialog.prepareAdd();
    // Shown with show() rather than run modally, so the test keeps control and can send keys one
    // at a time.
    dialog.show();
    // Focus and key events depend on the window being on screen, so the test waits for that.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    EditDialog edit(dialog);
    QCOMPARE(dialog.focusWidget(), edit.name);

    QTest::keyClick(edit.name, Qt::Key_Return);
    QCOMPARE(dialog.focusWidget(), edit.password);
    // Key_Return is the main key and Key_Enter the one on the number pad; both have to move the
    // focus on.
    QTest::keyClick(edit.password, Qt::Key_Enter);
    QCOMPARE(dialog.focusWidget(), edit.remark);
    edit.remark->setPlainText(QStringLiteral("note"));
    QTest::keyClick(edit.remark, Qt::Key_Return);
    // Return in the remark box moves on too, instead of inserting a line break as a plain text box
    // would.
    QCOMPARE(edit.remark->toPlainText(), QStringLiteral("note"));
    QVERIFY(dialog.focusWidget() != edit.remark);
    QVERIFY(dialog.isVisible()); // Enter never saves
    QVERIFY(storedAccounts().isEmpty());

    // Sent to whichever widget now has the focus, since the test does not fix which one follows
    // the remark.
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(storedAccounts().isEmpty());
}

void AccountsWindowsTest::databaseErrorKeepsDialogOpen() {
    AccountStore store(db);
    AccountEditDialog dialog(store);
    dialog.prepareAdd();
    dialog.show();
    EditDialog edit(dialog);
    edit.fill(QStringLiteral("shop"), QStringLiteral("pw"), {});
    // Dropped after the dialog is prepared and filled, so the failure occurs when OK is clicked.
    QSqlQuery(db).exec(QStringLiteral("drop table _Account"));
    // The empty prefix leaves the wording of the database error open; the last check merely asks
    // that there is some text.
    dialogs->expectPrefix(kAppTitle, DialogIcon::Error, QString());
    edit.ok->click();
    // The dialog was opened with show(), so click() returns here with it still open and the typed
    // values are not lost.
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialogs->messages().value(0).text.isEmpty());
}

QTEST_MAIN(AccountsWindowsTest)
#include "tst_accounts_windows.moc"
