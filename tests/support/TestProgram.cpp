/*
 * Runs the real program inside a test, on a folder of its own and with shortened timings.
 * Construction only prepares folder and timings; start() goes through the program's startup and
 * waits for the main window, and waitForFirstLoad() then waits for a flag set by a signal.
 * Stopping destroys the startup object and closes the database, after which start() may be called
 * again. A file-wide pointer to the last started program lets helpers reach its application.
 * Separately, an old database layout can be written to disk for tests that open one.
 */
#include "support/TestProgram.h"
#include "support/WindowParts.h"

#include "common/ProgramFolder.h"
#include "common/Timings.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "app/StoreCommands.h"
#include "store/Database.h"
#include "widgets/QtTranslations.h"
#include "widgets/WindowsFitScreen.h"

#include <QApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QRadioButton>
#include <QTest>

namespace {
// Not owned. start() sets it, and the destructor clears it only if it still points to the same
// object, so a later program's entry survives.
const TestProgram* running = nullptr;
} // namespace

TestProgram::TestProgram() {
    Timings::reset();
    Timings::shrink(100);
    // folder() and databaseFile() read the place back from ProgramFolder, so this has to come
    // before anything opens the store.
    ProgramFolder::set(dir.path());
}

TestProgram::~TestProgram() {
    // The body of a destructor runs before the members go, so the database is closed while they
    // still exist.
    stop();
    if (running == this)
        running = nullptr;
}

QString TestProgram::folder() const {
    return ProgramFolder::path();
}

QString TestProgram::databaseFile() const {
    return ProgramFolder::databaseFile();
}

// Opens the database without starting the program, for tests that need only the data.
bool TestProgram::openStore() {
    return openStoreReportingErrors(databaseFile());
}

MainWindow* TestProgram::start() {
    running = this;
    installQtChineseTexts(qApp); // as the program does
    WindowsFitScreen::install();
    firstLoadDone = false; // a restart waits for its own first load
    // The assignment builds the new Startup before it destroys an old one; calling stop() before a
    // restart keeps the two from overlapping.
    startup = std::make_unique<Startup>();
    // Connected before begin(), so the signal is not missed should the window appear during that
    // call. The startup object is also the context, so the connection ends with it.
    QObject::connect(startup.get(), &Startup::mainWindowShown, startup.get(), [this](MainWindow* window) {
        QObject::connect(startup->application(), &Application::firstLoadFinished, window,
                         [this] { firstLoadDone = true; });
        // Called after the first-load connection is made, so a hook that runs events cannot make
        // the test miss the end of the load.
        if (whenWindowShown)
            whenWindowShown(window);
    });
    if (!startup->begin())
        return nullptr;
    // Runs events while waiting, since the window may come only after begin() has returned.
    if (!QTest::qWaitFor([this] { return startup->mainWindow() != nullptr; }, 5000))
        return nullptr;
    return startup->mainWindow();
}

Application& startedApp() {
    // Ends the test program at once, since a reference leaves no way to report that nothing is
    // there.
    if (!running || !running->started())
        qFatal("no program was started");
    return running->application();
}

bool TestProgram::started() const {
    // False before start(), after stop(), and while the startup has no application yet.
    return startup && startup->application();
}

// Valid only while started() is true; startedApp() checks that first.
Application& TestProgram::application() const {
    return *startup->application();
}

bool TestProgram::waitForFirstLoad() {
    // The flag stays set until the next start(), so a load that finished earlier returns true at
    // once.
    return QTest::qWaitFor([this] { return firstLoadDone; }, 5000);
}

void TestProgram::stop() {
    // The startup goes first, so what it owns can still use the database while being destroyed.
    startup.reset();
    Database::close();
}

void createOldestLayout(const QString& databaseFile) {
    // SQLite creates a missing file but not the folders above it.
    QDir().mkpath(QFileInfo(databaseFile).absolutePath());
    {
        // A connection name of its own leaves the default connection alone. The inner block makes
        // the handle go out of scope before removeDatabase(), which Qt requires.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("oldest"));
        db.setDatabaseName(databaseFile);
        if (!db.open())
            qFatal("cannot create the old database");
        // Tables first, then rows, as the statements run in this order. The link row has uGroup 1,
        // which is the Uniqid the first inserted group gets. In SQL two quotes inside a text stand
        // for one, so parameter 3 is stored with a single quote. The tables are created without
        // "if not exists", so the file must not hold them yet.
        const char* statements[] = {
            "create table TB_Source (Uniqid integer primary key autoincrement, bCheck bit not null default 1, "
            "title nvarchar(128) not null default '', outer_id nvarchar(128) not null default '', "
            "color nvarchar(256) not null default '', sku nvarchar(256) not null default '', "
            "outer_id_sku nvarchar(128) not null default '', num int not null default 0, "
            "price money not null default 0, num_iid nvarchar(128) not null default '', "
            "sku_id nvarchar(128) not null default '', approve_status nvarchar(24) not null default '', "
            "nick nvarchar(128) not null default '')",
            "create table TB_Object (Uniqid integer primary key autoincrement, bCheck bit not null default 1, "
            "UserID nvarchar(128) not null default '', title nvarchar(128) not null default '', "
            "outer_id nvarchar(128) not null default '', color nvarchar(256) not null default '', "
            "sku nvarchar(256) not null default '', outer_id_sku nvarchar(128) not null default '', "
            "num int not null default 0, price money not null default 0, num_iid nvarchar(128) not null default '', "
            "sku_id nvarchar(128) not null default '', approve_status nvarchar(24) not null default '')",
            "create table TB_URL (Uniqid integer primary key autoincrement, uGroup int not null default 0, "
            "bCheck bit not null default 1, num_iid nvarchar(128) not null default '', "
            "detail_url nvarchar(256) not null default '', title nvarchar(128) not null default '', "
            "nick nvarchar(128) not null default '', outer_id nvarchar(128) not null default '', "
            "outer_id2 nvarchar(128) not null default '', approve_status nvarchar(24) not null default '')",
            "create table TB_Groups (Uniqid integer primary key autoincrement, GroupName nvarchar(128) not null default '')",
            "create table _Account (Uniqid integer primary key autoincrement, UserName nvarchar(128) not null default '', "
            "Password nvarchar(256) not null default '', remark nvarchar(256) not null default '')",
            "create table _AppKey (bCheck bit not null default 0, appkey nvarchar(64) not null default '', "
            "AppSecret nvarchar(64) not null default '')",
            "create table _Parameter (NM int not null default 0, ParaValue nvarchar(255) not null default '', "
            "ParaDesc nvarchar(128) not null default '')",
            "insert into _AppKey values(0,'','')",
            "insert into _Parameter(NM,ParaValue) values(1,'2026/01/02 03:04:05'),(2,''),(3,'店主''小号'),(4,'组一'),"
            "(10,''),(11,''),(100,'15'),(101,'1'),(102,'0'),(9998,'1'),(9999,'6')",
            "insert into TB_Groups(GroupName) values('组一')",
            "insert into TB_URL(uGroup,num_iid,title) values(1,'520000000001','夏季T恤')",
            "insert into TB_Source(title,outer_id,color,sku,num,price,num_iid) values('连衣裙','A-1','红色','M',5,12.5,'1')",
            "insert into TB_Object(UserID,title,outer_id,num,price) values('店主','连衣裙','A-1',3,19.9)",
            "insert into _Account(UserName,Password,remark) values('店主','xx','主号')",
        };
        for (const char* sql : statements) {
            QSqlQuery q(db);
            // The texts hold Chinese characters, so they are read as UTF-8.
            if (!q.exec(QString::fromUtf8(sql)))
                qFatal("old layout statement failed: %s", qPrintable(q.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("oldest"));
}

QRadioButton* viewButton(const QObject* window, int index) {
    // Index 2 looks for "view2". The temporary byte array lives until the whole expression ends,
    // so the pointer stays valid during the call.
    return part<QRadioButton>(window, QStringLiteral("view%1").arg(index).toLatin1().constData());
}
