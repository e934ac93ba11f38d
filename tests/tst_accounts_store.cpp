/*
 * Checks the account code below the windows: reading and writing the _Account table, refusing
 * passwords that cannot be stored, choosing the current account and building the query suffix. The
 * store tests run against an in-memory SQLite table that init() builds and cleanup() discards, so
 * row ids start at 1 again in each test. They seed rows with plain SQL through insert(), call
 * AccountStore or SaveAccount, and read the result back with rows(). The choice and suffix tests
 * leave the database alone and work on sampleRows() or plain strings.
 */
#include "accounts/AccountPassword.h"
#include "accounts/AccountSave.h"
#include "accounts/AccountSelection.h"
#include "accounts/AccountStore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <memory>

namespace {
// Both addDatabase and removeDatabase need this name; with a different one in cleanup() the
// connection would stay registered into the next init().
const QString kConnection = QStringLiteral("accounts-store");

// The ids 7, 9 and 12 differ from the positions 0, 1 and 2, so code that mixed up the two would
// fail. "Shop" has a capital for the exact-case check.
QList<AccountRow> sampleRows() {
    return {{7, QStringLiteral("alpha"), QStringLiteral("pwA"), {}},
            {9, QStringLiteral("店铺 a+b"), QStringLiteral("pwB"), {}},
            {12, QStringLiteral("Shop"), QStringLiteral("pwC"), {}}};
}
} // namespace

class AccountsStoreTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rowsInDatabaseOrderWithTrimmedNames();
    void valuesAreStoredVerbatim_data();
    void valuesAreStoredVerbatim();
    void nameTakenExcludesOwnRow();
    void removeDeletesOnlyTheListedRows();
    void databaseErrorsAreReported();
    void saveRefusesPasswordItCannotStore_data();
    void saveRefusesPasswordItCannotStore();
    void rememberedAccount_data();
    void rememberedAccount();
    void pickedAccount_data();
    void pickedAccount();
    void querySuffix_data();
    void querySuffix();

private:
    void insert(const QString& name, const QString& password, const QString& remark);

    // A copy of the registered connection. It has to be let go before the connection can be
    // removed.
    QSqlDatabase db;
};

// An in-memory database lives as long as its connection, so each test starts with an empty table.
void AccountsStoreTest::init() {
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(db.open());
    QSqlQuery create(db);
    // "collate nocase" makes SQLite compare these columns without regard to ASCII case, so 'ALPHA'
    // equals 'alpha'. "not null" rejects a bound null, which is what a null QString becomes.
    QVERIFY(create.exec(QStringLiteral("create table _Account (Uniqid integer primary key autoincrement, "
                                       "UserName nvarchar(128) not null default '' collate nocase, "
                                       "Password nvarchar(256) not null default '' collate nocase, "
                                       "remark nvarchar(256) not null default '' collate nocase)")));
}

void AccountsStoreTest::cleanup() {
    db.close();
    // Qt warns that a connection is still in use if removeDatabase is called while a QSqlDatabase
    // copy refers to it, so the member is emptied first.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(kConnection);
}

// Goes around AccountStore and binds the values untouched, so a test can plant a name with blanks.
// Callers pass QString("") for an empty remark, because a null string would break the not-null
// rule.
void AccountsStoreTest::insert(const QString& name, const QString& password, const QString& remark) {
    QSqlQuery query(db);
    query.prepare(QStringLiteral("insert into _Account(UserName, Password, remark) values(?, ?, ?)"));
    query.addBindValue(name);
    query.addBindValue(password);
    query.addBindValue(remark);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
}

// "zeta" comes before "alpha" to show that rows keep insertion order and are not sorted by name.
// Blanks and tabs are cut from the name, while the remark keeps its own.
void AccountsStoreTest::rowsInDatabaseOrderWithTrimmedNames() {
    insert(QStringLiteral(" zeta\t"), QStringLiteral("p1"), QStringLiteral(" keep blanks "));
    insert(QStringLiteral("alpha"), QStringLiteral("p2"), QStringLiteral("r"));
    AccountStore store(db);
    const auto rows = store.rows();
    QVERIFY(rows);
    QCOMPARE(rows->size(), 2);
    QCOMPARE(rows->at(0).uniqid, qint64(1));
    QCOMPARE(rows->at(0).userName, QStringLiteral("zeta"));
    QCOMPARE(rows->at(0).password, QStringLiteral("p1"));
    QCOMPARE(rows->at(0).remark, QStringLiteral(" keep blanks "));
    QCOMPARE(rows->at(1).userName, QStringLiteral("alpha"));
}

void AccountsStoreTest::valuesAreStoredVerbatim_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("remark");
    QTest::newRow("quotes") << "O'Brien"
                            << "it's \"quoted\"";
    // If this text were pasted into the statement instead of bound, it could end the insert and
    // empty the table; the row count of 2 would then not hold.
    QTest::newRow("SQL-looking text") << "x'); delete from _Account; --"
                                      << "' or 1=1 --";
    QTest::newRow("empty remark") << "shop"
                                  << "";
    // The column refuses null, so the store has to turn a null remark into an empty string for
    // both add and modify.
    QTest::newRow("null remark") << "shop" << QString();
    QTest::newRow("Chinese and newline") << "淘宝店"
                                         << "第一行\r\n第二行";
}

void AccountsStoreTest::valuesAreStoredVerbatim() {
    QFETCH(QString, name);
    QFETCH(QString, remark);
    insert(QStringLiteral("other"), QStringLiteral("p"), QStringLiteral("kept"));
    AccountStore store(db);
    QVERIFY2(store.add(name, QStringLiteral("pw"), remark), qPrintable(store.lastError()));
    // Id 1 is the "other" row and the added row gets id 2, so the same text passes through both
    // the insert and the update. The appended "2" keeps the two names distinct.
    QVERIFY2(store.modify(1, name + QStringLiteral("2"), QStringLiteral("pw2"), remark),
             qPrintable(store.lastError()));
    const auto rows = store.rows();
    QVERIFY(rows);
    QCOMPARE(rows->size(), 2);
    QCOMPARE(rows->at(0).userName, name + QStringLiteral("2"));
    QCOMPARE(rows->at(0).password, QStringLiteral("pw2"));
    QCOMPARE(rows->at(1).userName, name);
    for (const AccountRow& row : *rows)
        QCOMPARE(row.remark, remark.isNull() ? QStringLiteral("") : remark);
}

// The optional second argument is the id of a row to ignore. "alpha" is row 1: ignoring row 1
// finds no clash, ignoring row 2 still finds row 1.
void AccountsStoreTest::nameTakenExcludesOwnRow() {
    insert(QStringLiteral("alpha"), QStringLiteral("p"), QString(""));
    insert(QStringLiteral("beta"), QStringLiteral("p"), QString(""));
    AccountStore store(db);
    QCOMPARE(store.nameTaken(QStringLiteral("ALPHA")), std::optional<bool>(true));
    QCOMPARE(store.nameTaken(QStringLiteral("gamma")), std::optional<bool>(false));
    QCOMPARE(store.nameTaken(QStringLiteral("alpha"), 1), std::optional<bool>(false));
    QCOMPARE(store.nameTaken(QStringLiteral("alpha"), 2), std::optional<bool>(true));
}

void AccountsStoreTest::removeDeletesOnlyTheListedRows() {
    for (const char* name : {"a", "b", "c", "d"})
        insert(QString::fromLatin1(name), QStringLiteral("p"), QString(""));
    AccountStore store(db);
    QVERIFY(store.remove({}));
    // Ids 2 and 4 are "b" and "d". The unknown id 99 is not an error, and neither is the empty
    // list above.
    QVERIFY(store.remove({2, 4, 99}));
    const auto rows = store.rows();
    QVERIFY(rows);
    QCOMPARE(rows->size(), 2);
    QCOMPARE(rows->at(0).userName, QStringLiteral("a"));
    QCOMPARE(rows->at(1).userName, QStringLiteral("c"));
}

void AccountsStoreTest::databaseErrorsAreReported() {
    AccountStore store(db);
    // The connection stays open and just the table goes, so it is the statements themselves that
    // fail.
    QVERIFY(QSqlQuery(db).exec(QStringLiteral("drop table _Account")));
    QVERIFY(!store.rows());
    QVERIFY(!store.lastError().isEmpty());
    // The result is an optional, so this asserts that there is no answer at all. An answer of "not
    // taken" would hold false and fail the check.
    QVERIFY(!store.nameTaken(QStringLiteral("a")));
    QVERIFY(!store.add(QStringLiteral("a"), QStringLiteral("p"), {}));
    QVERIFY(!store.modify(1, QStringLiteral("a"), QStringLiteral("p"), {}));
    QVERIFY(!store.remove({1}));

    const AccountSaveResult saved = SaveAccount(store, {0, QStringLiteral("a"), QStringLiteral("p"), {}, {}});
    QCOMPARE(saved.status, AccountSaveResult::Status::DatabaseError);
    QVERIFY(!saved.detail.isEmpty());
}

void AccountsStoreTest::saveRefusesPasswordItCannotStore_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<AccountSaveResult::Status>("status");
    // U+1F600 has no GBK code, so the password cannot be converted.
    QTest::newRow("outside GBK") << QStringLiteral("pw\U0001F600")
                                 << AccountSaveResult::Status::PasswordNotInCodePage;
    QTest::newRow("ends with NUL") << QStringLiteral("pw") + QChar(u'\0')
                                   << AccountSaveResult::Status::PasswordEndsWithNul;
}

void AccountsStoreTest::saveRefusesPasswordItCannotStore() {
    QFETCH(QString, password);
    QFETCH(AccountSaveResult::Status, status);
    AccountStore store(db);
    const AccountSaveResult saved = SaveAccount(store, {0, QStringLiteral("shop"), password, {}, {}});
    QCOMPARE(saved.status, status);
    const auto rows = store.rows();
    // The refusal must come before anything is written. Testing rows first keeps a failed read
    // from being dereferenced.
    QVERIFY(rows && rows->isEmpty());
}

void AccountsStoreTest::rememberedAccount_data() {
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("password");
    QTest::newRow("found") << "店铺 a+b" << 1 << "pwB";
    QTest::newRow("no longer exists") << "gone" << -1 << "";
    QTest::newRow("nothing remembered") << "" << -1 << "";
    // The list holds "Shop". Unlike nameTaken, the remembered name is compared exactly, so neither
    // case nor blanks are forgiven.
    QTest::newRow("case must match exactly") << "shop" << -1 << "";
    QTest::newRow("blanks must match exactly") << " alpha" << -1 << "";
}

void AccountsStoreTest::rememberedAccount() {
    QFETCH(QString, remembered);
    QFETCH(int, index);
    QFETCH(QString, password);
    const AccountChoice choice = ChooseRememberedAccount(sampleRows(), remembered, QStringLiteral("3.7.1.7"));
    QCOMPARE(choice.index, index);
    // When nothing matches, the name comes back empty rather than as the remembered text, and the
    // suffix is then built from that empty name.
    QCOMPARE(choice.currentUserName, index < 0 ? QString() : remembered);
    QCOMPARE(choice.currentPassword, password);
    QCOMPARE(choice.accountQuerySuffix,
             AccountQuerySuffix(choice.currentUserName, QStringLiteral("3.7.1.7")));
}

void AccountsStoreTest::pickedAccount_data() {
    QTest::addColumn<int>("picked");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::newRow("first") << 0 << 0 << "alpha";
    QTest::newRow("last") << 2 << 2 << "Shop";
    QTest::newRow("none") << -1 << -1 << "";
    // Three rows have indexes 0 to 2, so 3 is the first invalid one and is treated like -1.
    QTest::newRow("past the end") << 3 << -1 << "";
}

void AccountsStoreTest::pickedAccount() {
    QFETCH(int, picked);
    QFETCH(int, index);
    QFETCH(QString, name);
    const AccountChoice choice = ChooseAccountAt(sampleRows(), picked, QStringLiteral("1.0.0.1"));
    QCOMPARE(choice.index, index);
    QCOMPARE(choice.currentUserName, name);
    QCOMPARE(choice.currentPassword, index < 0 ? QString() : sampleRows()[index].password);
    // The names in this table need no percent-encoding, so the expected suffix can be joined by
    // hand.
    QCOMPARE(choice.accountQuerySuffix,
             QStringLiteral("&codeid=") + name + QStringLiteral("&vxversion=1.0.0.1"));
}

void AccountsStoreTest::querySuffix_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("plain") << "shop_1"
                           << "&codeid=shop_1&vxversion=3.7.1.7";
    QTest::newRow("empty") << ""
                           << "&codeid=&vxversion=3.7.1.7";
    QTest::newRow("trimmed") << "  shop "
                             << "&codeid=shop&vxversion=3.7.1.7";
    QTest::newRow("Chinese as UTF-8") << "店铺"
                                      << "&codeid=%E5%BA%97%E9%93%BA&vxversion=3.7.1.7";
    // The '%' is itself encoded, giving %25, and '+' becomes %2B so that it cannot be read as a
    // blank.
    QTest::newRow("special characters") << "a b#c%d*e+f<g>h"
                                        << "&codeid=a%20b%23c%25d%2Ae%2Bf%3Cg%3Eh&vxversion=3.7.1.7";
}

void AccountsStoreTest::querySuffix() {
    QFETCH(QString, name);
    QFETCH(QString, suffix);
    QCOMPARE(AccountQuerySuffix(name, QStringLiteral("3.7.1.7")), suffix);
}

// Runs without creating an application object, as nothing here needs widgets or an event loop.
QTEST_APPLESS_MAIN(AccountsStoreTest)
#include "tst_accounts_store.moc"
