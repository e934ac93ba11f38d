// The local store: opening, the schema upgrade from older layouts, failure paths,
// the parameter store and the optimisation command.
#include "app/StoreCommands.h"
#include "common/AppInfo.h"
#include "common/AppSettings.h"
#include "common/ProgramFolder.h"
#include "store/Database.h"
#include "store/ParameterStore.h"
#include "store/SchemaUpgrade.h"
#include "store/SqlRun.h"
#include "store/SqliteCursor.h"
#include "store/StoreOpening.h"
#include "support/ScriptedDialogs.h"
#include "support/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <sys/stat.h>

namespace {
// Tables, columns (name, not null, default) and indexes (name, table, columns), lower-cased.
QStringList schemaOf(const QSqlDatabase& db) {
    // The lines are sorted by name, not by creation, because an upgrade adds columns at the end of
    // a table where a fresh store has them in place. Column types are not part of the text;
    // declaredType() is there for those.
    QStringList lines;
    // Names beginning with sqlite_ belong to the engine, such as its automatic indexes, and are
    // left out here and below.
    QSqlQuery tables = runSql(db, "select name from sqlite_master where type='table' and name not like 'sqlite_%' order by lower(name)");
    while (tables.next()) {
        const QString table = tables.value(0).toString();
        // The quotes are needed because notnull is also a keyword of SQLite. A column A of table T
        // that is not null with default 0 comes out as "t.a nn=1 df=0".
        QSqlQuery cols = runSql(db, "select name, \"notnull\", dflt_value from pragma_table_info(?) order by lower(name)", {table});
        while (cols.next())
            lines << QStringLiteral("%1.%2 nn=%3 df=%4").arg(table, cols.value(0).toString(), cols.value(1).toString(), cols.value(2).toString()).toLower();
    }
    QSqlQuery indexes = runSql(db, "select name, tbl_name from sqlite_master where type='index' and name not like 'sqlite_%' order by lower(name)");
    while (indexes.next()) {
        QStringList columns;
        // Here the order is kept as it is in the index, since the same columns in another order
        // make a different index.
        QSqlQuery info = runSql(db, "select name from pragma_index_info(?) order by seqno", {indexes.value(0).toString()});
        while (info.next())
            columns << info.value(0).toString();
        lines << QStringLiteral("index %1 on %2(%3)").arg(indexes.value(0).toString(), indexes.value(1).toString(), columns.join(',')).toLower();
    }
    return lines;
}

// Gives the type as the table's definition spells it, or an empty text when the column does not
// exist. The column name is compared without regard to case.
QString declaredType(const QString& table, const QString& column) {
    return scalarSql(appDb(), "select type from pragma_table_info(?) where name=? collate nocase", {table, column}).toString();
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The permission bits of `path`, -1 when it is missing.
int modeOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    // Masks out the file type, which st_mode holds as well, so the result compares directly with
    // modes such as 0600.
    return int(status.st_mode & 07777);
}

// Makes the folder first, as a test may write the file before the program has run. An existing
// file is replaced as a whole.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}
} // namespace

// Each function works on a TestProgram of its own and so on its own database file. Tests of the
// upgrade put the oldest layout there before opening. Those that prepare the file through a
// separate connection give that connection up by name afterwards, so the name can be used again.
class StoreTest : public QObject {
    Q_OBJECT
private slots:
    void freshDatabaseHasDeliveredRowsAndFullSchema();
    void oldestLayoutReachesFullSchemaKeepingRows();
    void secondStartChangesNothing();
    void groupTagPresentMeansNoDefaultGroupAgain();
    void hideNonUniqueRememberedAtOpen();
    void textColumnsIgnoreCaseAndPartialInsertsGetDefaults();
    void unreadableFileEndsProgramAndStaysUnchanged_data();
    void unreadableFileEndsProgramAndStaysUnchanged();
    void storeIsStampedWithItsLayout_data();
    void storeIsStampedWithItsLayout();
    void lockedDatabaseEndsProgram();
    void rejectedUpgradeStepSkipsTheRest();
    void parameterStore();
    void optimisationCommand();
    void failedOptimisationCreatesNothing();
    void driverCommand();
    void openingReportsItsOutcomeWithoutDialogs_data();
    void openingReportsItsOutcomeWithoutDialogs();
    void cursorReadsAsRunSqlBinds();
    void storeAndSettingsAreOwnerOnly_data();
    void storeAndSettingsAreOwnerOnly();
};

void StoreTest::freshDatabaseHasDeliveredRowsAndFullSchema() {
    ScriptedDialogs dialogs;
    TestProgram program;
    QVERIFY(program.openStore());
    QCOMPARE(scalarSql(appDb(), "select count(*) from _AppKey").toInt(), 1);
    QCOMPARE(scalarSql(appDb(), "select IsTower from _AppKey").toInt(), 1);
    QCOMPARE(GetParameter(Parameter::SyncInterval), QStringLiteral("10"));
    QCOMPARE(GetParameter(Parameter::StockMode), QStringLiteral("0"));
    QCOMPARE(GetParameter(Parameter::AssociationMode), QStringLiteral("0"));
    QCOMPARE(GetParameter(Parameter::TargetLinkGroups), QStringLiteral("默认组"));
    QCOMPARE(GetParameter(Parameter::HideNonUnique), QStringLiteral("0"));
    QCOMPARE(scalarSql(appDb(), "select count(*) from TB_Groups where Tag=1 and GroupName='默认组'").toInt(), 1);
    // Types are checked one by one because schemaOf() does not record them.
    QCOMPARE(declaredType("TB_Object", "oldcode"), QStringLiteral("nvarchar(256)"));
    QCOMPARE(declaredType("TB_Source", "oldcode"), QStringLiteral("nvarchar(64)"));
    QCOMPARE(declaredType("TB_Source_Price", "Price"), QStringLiteral("money"));
    QCOMPARE(declaredType("TB_Object_Inventory", "delist_time"), QStringLiteral("datetime"));
    for (const char* index : {"IX_Source_08", "IX_Object_08", "IX_Source_Tmp_01", "IX_Object_Tmp_01"})
        QVERIFY2(scalarSql(appDb(), "select 1 from sqlite_master where type='index' and name=?", {QString(index)}).isValid(), index);
    QCOMPARE(dialogs.problems(), QString());
}

void StoreTest::oldestLayoutReachesFullSchemaKeepingRows() {
    // Taken from a store made fresh. The inner block ends that program and its dialogs before the
    // second one begins.
    QStringList freshSchema;
    {
        ScriptedDialogs dialogs;
        TestProgram fresh;
        QVERIFY(fresh.openStore());
        freshSchema = schemaOf(appDb());
    }
    ScriptedDialogs dialogs;
    TestProgram program;
    createOldestLayout(program.databaseFile());
    QVERIFY(program.openStore());

    // Same tables, columns, defaults and indexes as a database made fresh.
    QStringList upgraded = schemaOf(appDb());
    // Compares texts, so a failure shows at once which table or index the upgrade left different.
    QCOMPARE(upgraded, freshSchema);
    // Every row kept; added columns filled with their defaults.
    QCOMPARE(GetParameter(Parameter::LastAccount), QStringLiteral("店主'小号"));
    QCOMPARE(GetParameter(Parameter::AssociationMode), QStringLiteral("6"));
    // Joining with || gives null as soon as one part is null, so this also proves that the added
    // columns hold values: two empty texts, then 0 and 0.
    QCOMPARE(scalarSql(appDb(), "select title || '|' || oldcode || '|' || sku_properties || '|' || is_fenxiao || '|' || Promo_Price from TB_Source").toString(),
             QStringLiteral("连衣裙|||0|0"));
    QCOMPARE(scalarSql(appDb(), "select num || '|' || price from TB_Object where UserID='店主'").toString(), QStringLiteral("3|19.9"));
    QCOMPARE(scalarSql(appDb(), "select Tag from TB_URL where num_iid='520000000001'").toInt(), 0);
    // The group from the old store gets tag 0 through the new column, and the default group is
    // added beside it with tag 1.
    QCOMPARE(scalarSql(appDb(), "select group_concat(GroupName || ':' || Tag, ',') from TB_Groups").toString(),
             QStringLiteral("组一:0,默认组:1"));
    // The three flags joined without separators: 1, 0 and 0.
    QCOMPARE(scalarSql(appDb(), "select IsTower || IsRetry || SelectKey from _AppKey").toString(), QStringLiteral("100"));
    QVERIFY(!scalarSql(appDb(), "select IP from _AppKey").toString().isEmpty());
    QCOMPARE(scalarSql(appDb(), "select count(*) from _Account").toInt(), 1);
    // The item-id lookups of the downloads and link windows, and the target download's delete by
    // account, get their indexes on an old store too.
    for (const char* index : {"IX_URL_01", "IX_Source_09", "IX_Object_09", "IX_Object_10"})
        QVERIFY2(scalarSql(appDb(), "select 1 from sqlite_master where type='index' and name=?", {QString(index)}).isValid(), index);
    QCOMPARE(dialogs.problems(), QString());
}

void StoreTest::secondStartChangesNothing() {
    ScriptedDialogs dialogs;
    TestProgram program;
    createOldestLayout(program.databaseFile());
    QVERIFY(program.openStore());
    // SQLite raises this counter with every change to the schema, so an equal number shows that
    // the second start altered nothing, not even something it then put back.
    const int schemaVersion = scalarSql(appDb(), "pragma schema_version").toInt();
    const QStringList schema = schemaOf(appDb());
    // The row counts catch what the schema cannot show: a parameter or a default group inserted a
    // second time.
    const int params = scalarSql(appDb(), "select count(*) from _Parameter").toInt();
    const int groups = scalarSql(appDb(), "select count(*) from TB_Groups").toInt();
    // Without closing, the second opening would not go through the upgrade checks on a store
    // already up to date.
    Database::close();

    QVERIFY(program.openStore());
    QCOMPARE(scalarSql(appDb(), "pragma schema_version").toInt(), schemaVersion);
    QCOMPARE(schemaOf(appDb()), schema);
    QCOMPARE(scalarSql(appDb(), "select count(*) from _Parameter").toInt(), params);
    QCOMPARE(scalarSql(appDb(), "select count(*) from TB_Groups").toInt(), groups);
    QCOMPARE(dialogs.problems(), QString());
}

// The upgrade takes a present Tag column as the sign that groups were dealt with earlier. Someone
// who has deleted the default group since must not get it back at each start.
void StoreTest::groupTagPresentMeansNoDefaultGroupAgain() {
    ScriptedDialogs dialogs;
    TestProgram program;
    createOldestLayout(program.databaseFile());
    {
        // A connection apart from the program's. The block lets the handle go before
        // removeDatabase() below, which warns if the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "prep");
        db.setDatabaseName(program.databaseFile());
        QVERIFY(db.open());
        QSqlQuery(db).exec("alter table TB_Groups add Tag int not null default 0");
        db.close();
    }
    QSqlDatabase::removeDatabase("prep");
    QVERIFY(program.openStore());
    QCOMPARE(scalarSql(appDb(), "select count(*) from TB_Groups where GroupName='默认组'").toInt(), 0);
    // The parameter goes with the group: neither is created when the column is already there.
    QVERIFY(!HasParameter(Parameter::TargetLinkGroups));
}

void StoreTest::hideNonUniqueRememberedAtOpen() {
    ScriptedDialogs dialogs;
    TestProgram program;
    QVERIFY(program.openStore());
    QCOMPARE(Database::hideNonUniqueAtOpen(), 0);
    // Changes the stored value only; the remembered one is checked after the store has been closed
    // and opened again, where it has to be 1.
    SetParameter(Parameter::HideNonUnique, "1");
    Database::close();
    QVERIFY(program.openStore());
    QCOMPARE(Database::hideNonUniqueAtOpen(), 1);
}

void StoreTest::textColumnsIgnoreCaseAndPartialInsertsGetDefaults() {
    ScriptedDialogs dialogs;
    TestProgram program;
    QVERIFY(program.openStore());
    // The table is spelt in another case on purpose, which SQLite permits. That the value is found
    // in another case as well is owed to the column's collation.
    runSql(appDb(), "insert into tb_object_TMP(PKValue) values('Abc')");
    QCOMPARE(scalarSql(appDb(), "select count(*) from TB_Object_Tmp where PKValue='aBC'").toInt(), 1);
    // An item without SKUs names neither colour nor size; the key still concatenates.
    runSql(appDb(), "insert into TB_Source(title, outer_id) values('无SKU', 'X1')");
    // Colour and size must default to empty texts, since a null in either would make the whole key
    // null. What remains is X1, the quantity 0 and the check mark 1.
    QCOMPARE(scalarSql(appDb(), "select outer_id || color || sku || '|' || num || '|' || bCheck from TB_Source where title='无SKU'").toString(),
             QStringLiteral("X1|0|1"));
}

void StoreTest::unreadableFileEndsProgramAndStaysUnchanged_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>(
        "damage"); // of a real store: "catalogue", "format"; else the bytes are the file
    QByteArray garbage;
    // A fixed formula instead of random bytes, so each run tests the same file. It starts 7, 138,
    // 18 and so lacks the signature of an SQLite file.
    for (int i = 0; i < 8192; ++i)
        garbage.append(char((i * 131 + 7) % 251));
    QTest::newRow("not a database") << garbage << "";
    QTest::newRow("text file") << QByteArray("id,title\r\n1,abc\r\n") << "";
    // An empty byte array with a damage word means that the test builds the file itself and then
    // spoils it.
    QTest::newRow("damaged database") << QByteArray() << "catalogue";
    // The header's write version says a newer format: the engine reads the file but will not
    // write it, so the rows would show and every change fail.
    QTest::newRow("header forbids writing") << QByteArray() << "format";
    // SQLite would take it for a new store; only a file the program creates starts empty.
    QTest::newRow("empty file") << QByteArray() << "";
    // Stamped by a release that knows more of the layout than this one.
    QTest::newRow("newer layout") << QByteArray() << "newer";
}

// Each kind of file must be refused with an error dialog and left exactly as it was. The damaged
// kinds are made from a real store first; then the same steps apply to all of them.
void StoreTest::unreadableFileEndsProgramAndStaysUnchanged() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, damage);
    ScriptedDialogs dialogs;
    TestProgram program;
    if (damage == u"catalogue") {
        createOldestLayout(program.databaseFile());
        // SQLite's header fills the first 100 bytes and the catalogue follows on the same page.
        // Overwriting from byte 100 up to 4095 leaves a file that still presents itself as a
        // database and fails only when its tables are read.
        bytes = fileBytes(program.databaseFile());
        // Keep the header, wreck the catalogue page.
        for (int i = 100; i < 4096 && i < bytes.size(); ++i)
            bytes[i] = char(0xA5 ^ i);
    } else if (damage == u"format") {
        // A store as the program leaves it (upgraded, in WAL mode), then the header byte changed.
        QVERIFY(program.openStore());
        // Closing first puts the pages from the write-ahead log into the main file, so the bytes
        // read next are the complete store.
        Database::close();
        bytes = fileBytes(program.databaseFile());
        // Byte 18 of the header is the write version, where 2 stands for WAL. The check makes sure
        // that the byte changed next is the one meant. The read version in byte 19 stays as it is,
        // which is why reading would still work.
        QCOMPARE(int(bytes[18]), 2);
        bytes[18] = char(3);
    } else if (damage == u"newer") {
        QVERIFY(program.openStore());
        Database::close();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "prep");
            db.setDatabaseName(program.databaseFile());
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("pragma user_version=%1").arg(kStoreLayoutVersion + 1)));
            db.close();
        }
        QSqlDatabase::removeDatabase("prep");
        bytes = fileBytes(program.databaseFile());
    }
    // In the built cases this replaces the good store with the altered bytes; in the others it
    // creates the file.
    writeFile(program.databaseFile(), bytes);
    // An empty prefix accepts any wording. The text is examined below, once the dialog has been
    // recorded.
    dialogs.expectPrefix(kErrorCaption, DialogIcon::Error, QString());
    QVERIFY(!program.openStore());
    QCOMPARE(dialogs.problems(), QString());
    const QString shown = dialogs.messages().first().text;
    QVERIFY2(shown.contains(QDir::toNativeSeparators(program.databaseFile())), qPrintable(shown));
    // The message must not stop at the path; something has to follow that tells why.
    QVERIFY(!shown.endsWith(QDir::toNativeSeparators(program.databaseFile()))); // and the reason
    QVERIFY(!Database::isOpen());
    // The refusal has to come before the program writes anything, be it an upgrade step, the
    // layout stamp or the switch to WAL.
    QCOMPARE(fileBytes(program.databaseFile()), bytes);
    QVERIFY(!QFile::exists(program.databaseFile() + "-wal"));
}

// Both ways to a current store have to end with the same number: creating it, and upgrading the
// oldest one.
void StoreTest::storeIsStampedWithItsLayout_data() {
    QTest::addColumn<bool>("oldest");
    QTest::newRow("new store") << false;
    QTest::newRow("upgraded store") << true;
}

// The stamp is what lets a later release's store be told apart; it goes up with every new step.
void StoreTest::storeIsStampedWithItsLayout() {
    QFETCH(bool, oldest);
    ScriptedDialogs dialogs;
    TestProgram program;
    // Without this step there is no file yet, and opening creates a new store.
    if (oldest)
        createOldestLayout(program.databaseFile());
    QVERIFY(program.openStore());
    QCOMPARE(scalarSql(appDb(), "pragma user_version").toInt(), kStoreLayoutVersion);
    Database::close();
    // A store of this very layout opens again.
    QVERIFY(program.openStore());
    QCOMPARE(dialogs.problems(), QString());
}

void StoreTest::lockedDatabaseEndsProgram() {
    ScriptedDialogs dialogs;
    TestProgram program;
    createOldestLayout(program.databaseFile());
    const QByteArray before = fileBytes(program.databaseFile());
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "holder");
    other.setDatabaseName(program.databaseFile());
    QVERIFY(other.open());
    // The second connection holds the file exclusively until the rollback further down, so the
    // program cannot get at it.
    QVERIFY(QSqlQuery(other).exec("begin exclusive"));
    dialogs.expectPrefix(kErrorCaption, DialogIcon::Error, QString());
    QVERIFY(!program.openStore());
    QCOMPARE(dialogs.problems(), QString());
    // The dialog has to carry the engine's own reason, so the user can tell a store in use from a
    // damaged one.
    QVERIFY(dialogs.messages().first().text.contains("locked"));
    QSqlQuery(other).exec("rollback");
    other.close();
    // The handle is emptied before the connection is removed by name, since a live copy would
    // still count as use.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("holder");
    // Compared only after the lock is released, as the file is then free to be read. The failed
    // opening must have left the old layout alone.
    QCOMPARE(fileBytes(program.databaseFile()), before);
}

void StoreTest::rejectedUpgradeStepSkipsTheRest() {
    ScriptedDialogs dialogs;
    TestProgram program;
    createOldestLayout(program.databaseFile());
    {
        // A view under the name of the first table the upgrade creates: the engine refuses.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "prep");
        db.setDatabaseName(program.databaseFile());
        QVERIFY(db.open());
        // Tables and views share one set of names in SQLite, so the upgrade can neither create its
        // table nor find one there.
        QVERIFY(QSqlQuery(db).exec("create view TB_Source_Price as select 1 as x"));
        db.close();
    }
    QSqlDatabase::removeDatabase("prep");
    // The caption differs from that of a store that cannot be opened: here the opening succeeds,
    // and only the upgrade is reported as failed.
    dialogs.expectPrefix(kAppTitle, DialogIcon::Error, QString());
    QVERIFY(program.openStore());
    QCOMPARE(dialogs.problems(), QString());
    QVERIFY(dialogs.messages().first().text.contains("TB_Source_Price"));
    // The later steps did not run; the program goes on with the schema it has.
    QVERIFY(!scalarSql(appDb(), "select 1 from pragma_table_info('TB_Source') where name='sku_properties'").isValid());
    QVERIFY(Database::isOpen());
}

void StoreTest::parameterStore() {
    ScriptedDialogs dialogs;
    TestProgram program;
    QVERIFY(program.openStore());
    // A code without a row: setting it reports success and creates nothing.
    QVERIFY(SetParameter(static_cast<Parameter>(4242), "x"));
    QVERIFY(!HasParameter(static_cast<Parameter>(4242)));
    QCOMPARE(GetParameter(static_cast<Parameter>(4242)), QString());
    // Values come back exactly as stored: blanks, quotes, Chinese, SQL-looking text.
    const QStringList values = {"  padded  ", "O'Brien's 店", "1;2;3", "'); drop table _Parameter; --", ""};
    // Each value overwrites the one before, so the last, an empty text, also shows that a
    // parameter can be emptied and still exist, which the check after the loop confirms.
    for (const QString& value : values) {
        QVERIFY(SetParameter(Parameter::SourceLinkGroups, value));
        QCOMPARE(GetParameter(Parameter::SourceLinkGroups), value);
    }
    QVERIFY(HasParameter(Parameter::SourceLinkGroups));
    // An absent text (a null QString, as an empty line edit gives) is stored as the empty text.
    QVERIFY(SetParameter(Parameter::SourceLinkGroups, QString()));
    // Asks the table directly, because GetParameter() returns a QString and the comparison there
    // would not tell null from empty. The row numbered 4 is that of SourceLinkGroups.
    QCOMPARE(scalarSql(appDb(), "select ParaValue is not null and ParaValue = '' from _Parameter where NM=4").toInt(), 1);
    // The result tells whether a row was created. The second call finds one, returns false and
    // leaves the value 1 alone.
    QVERIFY(EnsureParameter(Parameter::ShortSku, "1", "使用简易sku(尺码)"));
    QVERIFY(!EnsureParameter(Parameter::ShortSku, "0", "again"));
    QCOMPARE(GetParameter(Parameter::ShortSku), QStringLiteral("1"));
    QCOMPARE(scalarSql(appDb(), "select count(*) from _Parameter where NM=6").toInt(), 1);
}

void StoreTest::optimisationCommand() {
    ScriptedDialogs dialogs;
    TestProgram program;
    QVERIFY(program.openStore());
    // One index from among those the command restores and one from outside them, to show where its
    // reach ends.
    runSql(appDb(), "drop index IX_Source_02");
    runSql(appDb(), "drop index IX_Object_07");
    dialogs.expect(kHintCaption, DialogIcon::Question, "是否对本机数据库进行优化?", DialogAnswer::No);
    // The question was answered No, so the index must still be missing.
    optimiseDatabaseCommand();
    QVERIFY(!scalarSql(appDb(), "select 1 from sqlite_master where name='IX_Source_02'").isValid());

    dialogs.expect(kHintCaption, DialogIcon::Question, "是否对本机数据库进行优化?", DialogAnswer::Yes)
        .expect(kHintCaption, DialogIcon::Information, "完成对本机数据库优化");
    // Two dialogs are expected in turn: the question, then the report when the work is done.
    optimiseDatabaseCommand();
    QVERIFY(scalarSql(appDb(), "select 1 from sqlite_master where name='IX_Source_02'").isValid());
    // Only the first five of each table belong to this command.
    QVERIFY(!scalarSql(appDb(), "select 1 from sqlite_master where name='IX_Object_07'").isValid());
    // On an up-to-date database it creates nothing and still reports.
    dialogs.expect(kHintCaption, DialogIcon::Question, "是否对本机数据库进行优化?", DialogAnswer::Yes)
        .expect(kHintCaption, DialogIcon::Information, "完成对本机数据库优化");
    optimiseDatabaseCommand();
    QCOMPARE(dialogs.problems(), QString());
}

// An index that cannot be made undoes the ones made before it, and the text says why.
void StoreTest::failedOptimisationCreatesNothing() {
    ScriptedDialogs dialogs;
    TestProgram program;
    QVERIFY(program.openStore());
    // This index could be made again, as its table is still there; the missing TB_Object is what
    // makes a later one fail.
    runSql(appDb(), "drop index IX_Source_02");
    runSql(appDb(), "drop table TB_Object");
    // Called without the command around it: the function returns the error text and shows no
    // dialog. An empty optional would mean success.
    const std::optional<QString> error = optimiseDatabase(appDb());
    QVERIFY(error.has_value());
    QVERIFY2(error->contains("TB_Object"), qPrintable(*error));
    // The work is all or nothing, so the index on TB_Source is taken back when the one on
    // TB_Object fails.
    QVERIFY(!scalarSql(appDb(), "select 1 from sqlite_master where name='IX_Source_02'").isValid());
    QVERIFY(dialogs.messages().isEmpty());

    dialogs.expect(kHintCaption, DialogIcon::Question, "是否对本机数据库进行优化?", DialogAnswer::Yes)
        .expectPrefix(kAppTitle, DialogIcon::Error, QString());
    optimiseDatabaseCommand();
    QCOMPARE(dialogs.problems(), QString());
    // The command passes the text on unchanged.
    QCOMPARE(dialogs.messages().last().text, *error);
}

void StoreTest::driverCommand() {
    ScriptedDialogs dialogs;
    // No store is opened here, as the command only informs the user.
    dialogs.expect(kHintCaption, DialogIcon::Information, "岚雀淘宝库存同步助手使用内置的 SQLite 数据库,不需要安装 SQL CE 驱动.");
    installDriverCommand();
    QCOMPARE(dialogs.problems(), QString());
}

// Opening and upgrading are reported apart. A store can be open without being fully upgraded, as
// in the last row, whereas one that did not open counts as not upgraded either.
void StoreTest::openingReportsItsOutcomeWithoutDialogs_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("upgraded");
    QTest::addColumn<QString>("errorMentions");
    QTest::newRow("new file") << "new" << true << true << "";
    QTest::newRow("not a database") << "text" << false << false << "";
    QTest::newRow("empty file") << "empty" << false << false << "";
    QTest::newRow("rejected upgrade step") << "view" << true << false << "TB_Source_Price";
}

// The store says what happened and leaves telling the user to its caller.
void StoreTest::openingReportsItsOutcomeWithoutDialogs() {
    QFETCH(QString, file);
    QFETCH(bool, opened);
    QFETCH(bool, upgraded);
    QFETCH(QString, errorMentions);
    ScriptedDialogs dialogs;
    TestProgram program;
    // The word new matches none of the branches, so no file exists and the store is created.
    if (file == u"text") {
        writeFile(program.databaseFile(), "id,title\r\n1,abc\r\n");
    } else if (file == u"empty") {
        writeFile(program.databaseFile(), QByteArray());
    } else if (file == u"view") {
        createOldestLayout(program.databaseFile());
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "prep");
        db.setDatabaseName(program.databaseFile());
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec("create view TB_Source_Price as select 1 as x"));
        db.close();
        // Does the work of the inner block used elsewhere: the handle must be empty before the
        // connection is removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("prep");
    }

    // The function behind the program's start, called directly. It returns the outcome instead of
    // showing it.
    const StoreOpening outcome = openStore(program.databaseFile());
    QCOMPARE(outcome.opened, opened);
    QCOMPARE(outcome.upgraded, upgraded);
    QCOMPARE(outcome.ok(), opened && upgraded);
    QCOMPARE(Database::isOpen(), opened);
    QCOMPARE(outcome.openError.isEmpty(), opened);
    // There is an upgrade error in just one case, a store that opened and had a step rejected. If
    // it did not open, the reason is in openError and this text stays empty.
    QCOMPARE(outcome.upgradeError.isEmpty(), upgraded || !opened);
    if (!errorMentions.isEmpty())
        QVERIFY2(outcome.upgradeError.contains(errorMentions), qPrintable(outcome.upgradeError));
    // Even the failing rows must not have raised a dialog; the caller decides what the user sees.
    QVERIFY(dialogs.messages().isEmpty());
}

// The list-filling cursor binds and reads as runSql does: a null text is '', numbers keep their
// kind, texts come back whole; a bad statement is a SqlError, not a crash.
void StoreTest::cursorReadsAsRunSqlBinds() {
    ScriptedDialogs dialogs;
    TestProgram program;
    QVERIFY(program.openStore());
    // The merchant code is bound as a null QString here and again in the cursor's query. In SQL
    // null does not equal null, so the row can be found only because both are bound as empty
    // texts.
    runSql(appDb(), "insert into TB_Source(num_iid,outer_id,title,num,price) values(?,?,?,?,?)",
           {QStringLiteral("9"), QString(), QStringLiteral("O'Neil \"冬季\", 外套"), 7, 12.5});
    SqliteCursor cursor(appDb(), "select num,price,title from TB_Source where outer_id=? and num>?",
                        {QString(), qint64(6)});
    QVERIFY(cursor.next());
    // The columns are read by their place in the select, from 0, and each with the call for its
    // kind. The 7 also passes the bound limit, being above 6.
    QCOMPARE(cursor.integer(0), qint64(7));
    QCOMPARE(cursor.real(1), 12.5);
    // The text holds both kinds of quotes, a comma and Chinese, so a cut or a wrong decoding would
    // show.
    QCOMPARE(QString::fromUtf8(cursor.utf8(2)), QStringLiteral("O'Neil \"冬季\", 外套"));
    QVERIFY(!cursor.next());

    bool failed = false;
    try {
        // The error is expected from the constructor itself, before any row is asked for. If
        // nothing is thrown, the flag stays false and the check below fails.
        SqliteCursor broken(appDb(), "select nothing from nowhere", {});
    } catch (const SqlError& e) {
        failed = e.text().contains(QStringLiteral("nowhere"));
    }
    QVERIFY(failed);
}

void StoreTest::storeAndSettingsAreOwnerOnly_data() {
    QTest::addColumn<int>("modeBefore"); // of the files an earlier start left; 0: a new program folder
    QTest::newRow("new program folder") << 0;
    // The leading 0 makes these octal: 0644 lets everyone read, and 0660 lets the group read and
    // write.
    QTest::newRow("left readable by everyone") << 0644;
    QTest::newRow("left readable by the group") << 0660;
}

// The store (with its log and shared-memory index, which another connection keeps open) and the
// settings file hold secrets: a new one is the owner's only, one left readable is tightened.
void StoreTest::storeAndSettingsAreOwnerOnly() {
    QFETCH(int, modeBefore);
    ScriptedDialogs dialogs;
    TestProgram program;
    const QString top = program.folder();
    if (modeBefore == 0)
        ProgramFolder::set(top + "made/here"); // the program makes its folder too
    // Asked for only after the folder may have been changed, since the path depends on it.
    const QString store = program.databaseFile();
    // In WAL mode the log and the shared-memory index lie beside the store and hold parts of its
    // content, so they need the same protection.
    const QStringList storeFiles = {store, store + "-wal", store + "-shm"};
    QSqlDatabase other;
    if (modeBefore != 0) {
        QVERIFY(program.openStore());
        Database::close();
        // SQLite removes the two side files when the last connection closes. This reader stays
        // open over the second opening, so they already exist with the loose mode when the program
        // comes to them.
        other = QSqlDatabase::addDatabase("QSQLITE", "reader");
        other.setDatabaseName(store);
        QVERIFY(other.open());
        // It takes an actual read for the connection to create the side files; opening alone does
        // not touch the disk that far.
        QVERIFY(QSqlQuery(other).exec("select count(*) from _Parameter"));
        writeFile(ProgramFolder::settingsFile(), "[guard]\nreserve=2\n");
        // Sets the loose mode by hand after everything has been written, so the process's umask
        // has no say in the starting point.
        for (const QString& file : storeFiles + QStringList{ProgramFolder::settingsFile()})
            QVERIFY2(::chmod(QFile::encodeName(file).constData(), mode_t(modeBefore)) == 0, qPrintable(file));
    }
    QVERIFY(program.openStore());
    QVERIFY(AppSettings::load());
    // Tightening the modes must not cost the program its own access.
    QVERIFY(scalarSql(appDb(), "select count(*) from _Parameter").toInt() > 0);
    for (const QString& file : storeFiles)
        QCOMPARE(modeOf(file), 0600);
    // For a new folder the directories are checked, including the parent that had to be made on
    // the way. For an existing one it is the settings file, which must be tightened and still be
    // read.
    if (modeBefore == 0) {
        for (const QString& folder : {top + "made", top + "made/here", QFileInfo(store).absolutePath()})
            QCOMPARE(modeOf(folder), 0700);
    } else {
        QCOMPARE(modeOf(ProgramFolder::settingsFile()), 0600);
        QCOMPARE(AppSettings::value(Setting::GuardReserve), QStringLiteral("2"));
        // The settings are held for the whole process, so the file is removed and the settings are
        // loaded again to keep the reserve of 2 out of later tests.
        QFile::remove(ProgramFolder::settingsFile());
        AppSettings::load();
    }
    Database::close();
    // A default QSqlDatabase is not valid, so in the case of a new folder there is no reader to
    // close.
    if (other.isValid()) {
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("reader");
    }
    QCOMPARE(dialogs.problems(), QString());
}

QTEST_MAIN(StoreTest)
#include "tst_store.moc"
