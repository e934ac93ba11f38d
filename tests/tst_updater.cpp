// The online updater against the sandbox's update server: what it installs, what it refuses (the
// installed program byte for byte unchanged, no temporary file left), the window's texts, cancel
// and time-out on a stalled server, and the version and size rules.
#include "UpdateSignature.h"
#include "UpdateVersion.h"
#include "UpdateWindow.h"

#include "support/SandboxProcess.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {
// The texts are compared with what the window shows, so a change of wording there has to be made
// here too. The restart question also follows an "up to date" result; the old-program question
// follows a failure.
const QString kCaption = QStringLiteral("在线升级");
const QString kRestartQuestion = QStringLiteral("在线升级完成，是否现在运行\"岚雀淘宝库存同步助手\"?");
const QString kOldProgramQuestion = QStringLiteral("在线升级没有完成，是否现在运行原来的\"岚雀淘宝库存同步助手\"?");
const QString kUpToDate = QStringLiteral("您的计算机的\"岚雀淘宝库存同步助手\"软件及组件都是最新的，没有可升级文件．");

// A stand-in program file: filler bytes around a version record, `size` bytes in all.
QByteArray programBytes(const QString& version, qsizetype size, char filler) {
    const QByteArray record = QByteArray(1, '\x01') + "ORVELLO-FILE-VERSION=" + version.toLatin1() + '\x02';
    QByteArray bytes(size - record.size(), filler);
    bytes.insert(bytes.size() / 3, record);
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that is missing or cannot be opened reads as empty, which lets the tests compare "no
// program installed" with an empty array.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class UpdaterTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void versionsCompareAsNumbers_data();
    void versionsCompareAsNumbers();
    void sizeText_data();
    void sizeText();
    void signatures();
    void outcomes_data();
    void outcomes();
    void installedThenRestarted();
    void failureOffersTheOldProgram_data();
    void failureOffersTheOldProgram();
    void stalledDownloadCancelled();
    void stalledDownloadTimesOut();

private:
    // The update window on the program folder against the sandbox.
    std::unique_ptr<UpdateWindow> openWindow(int timeoutMs = 10000);
    // Puts a release on the sandbox's server: the file, its signature (of `signedBytes` when given)
    // and the version text.
    void serve(const QString& version, const QByteArray& program, const QByteArray& signedBytes = {},
               bool withSignature = true);
    QString installedFile() const { return programFolder->path() + QStringLiteral("/Orvello"); }
    UpdateRun::Outcome waitForEnd(UpdateWindow& window);
    // `installed` in place, a newer release served, and the server holding its download.
    void holdTheDownload(const QByteArray& installed);

    // One sandbox process serves the whole run; init() resets it before each test and row.
    SandboxProcess sandbox;
    std::unique_ptr<QTemporaryDir> programFolder;
    std::unique_ptr<QTemporaryDir> serverFolder;
    // Made once in initTestCase(). The private half signs what serve() publishes, the public half
    // goes into the window's settings.
    SigningKeyPair keys;
    // The program and arguments of the last launch the window asked for. Empty means that it asked
    // for none, since init() clears it.
    QStringList started;
};

// When a check fails here QtTest runs none of the tests, so they can rely on a running sandbox and
// a usable key pair.
void UpdaterTest::initTestCase() {
    QVERIFY2(sandbox.start(), qPrintable(sandbox.errorString()));
    keys = UpdateSignature::generateKeyPair();
    QCOMPARE(keys.publicKey.size(), 32);
}

void UpdaterTest::init() {
    QVERIFY(sandbox.reset());
    // Replacing the pointer deletes the previous folder with its contents, so no installed program
    // or release is carried into the next row. The server folder has a new path each time and must
    // therefore be announced to the sandbox again.
    programFolder = std::make_unique<QTemporaryDir>();
    serverFolder = std::make_unique<QTemporaryDir>();
    QVERIFY(sandbox.setUpdateFolder(serverFolder->path()));
    started.clear();
}

// As text "3.10" would sort before "3.9", so the parts have to be compared as numbers. White space
// and a line end around the version are ignored, as a version text file may well end in one.
void UpdaterTest::versionsCompareAsNumbers_data() {
    QTest::addColumn<QString>("older");
    QTest::addColumn<QString>("newer");
    QTest::newRow("3.9 before 3.10") << "3.9.0.0" << "3.10.0.0";
    QTest::newRow("one build more") << "3.7.1.7" << "3.7.1.8";
    QTest::newRow("no version record") << "0" << "0.0.0.1";
    QTest::newRow("fewer numbers count as zeros") << "3.7" << "3.7.0.1";
    QTest::newRow("white space and a line end") << " 3.7.1.7" << "3.7.1.10\r\n";
}

void UpdaterTest::versionsCompareAsNumbers() {
    QFETCH(QString, older);
    QFETCH(QString, newer);
    const auto a = ProgramVersionNumber::parse(older);
    const auto b = ProgramVersionNumber::parse(newer);
    // Both must have been parsed before they are dereferenced in the next check.
    QVERIFY(a && b);
    QVERIFY(*a < *b);
    QVERIFY(*ProgramVersionNumber::parse(QStringLiteral("3.7.0.0")) == *ProgramVersionNumber::parse(QStringLiteral("3.7")));
    // A plain conversion with QString::toInt() would accept "+3", so the sign needs its own
    // refusal. Five numbers, an empty part and letters are refused as well.
    for (const char* unreadable : {"", "3.7.a.1", "1.2.3.4.5", "+3.7.1.7", "3..1.7", "<html>"})
        QVERIFY2(!ProgramVersionNumber::parse(QString::fromLatin1(unreadable)), unreadable);
}

// The unit changes at 1048576 bytes, and the value has two decimals. For example, 150 * 1024 + 512
// bytes are 150.50KB.
void UpdaterTest::sizeText_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("bytes") << qint64(512) << "(0.50KB)";
    QTest::newRow("kilobytes") << qint64(150 * 1024 + 512) << "(150.50KB)";
    // The unit is chosen from the byte count before rounding: 1048575 / 1024 is about 1023.999,
    // which is printed as 1024.00 but stays in KB.
    QTest::newRow("one byte below a megabyte") << qint64(1048575) << "(1024.00KB)";
    QTest::newRow("exactly a megabyte") << qint64(1048576) << "(1.00MB)";
    QTest::newRow("megabytes") << qint64(95 * 1048576 + 524288) << "(95.50MB)";
}

void UpdaterTest::sizeText() {
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(DownloadSizeText(bytes), text);
}

void UpdaterTest::signatures() {
    const QByteArray data = programBytes(QStringLiteral("3.7.1.8"), 4096, 'a');
    const QByteArray signature = UpdateSignature::sign(data, keys.privateKey);
    QCOMPARE(signature.size(), 64);
    QVERIFY(UpdateSignature::verify(data, signature, keys.publicKey));
    QCOMPARE(UpdateSignature::publicKeyOf(keys.privateKey), keys.publicKey);
    QByteArray changed = data;
    // Index 100 lies in the filler, well before the version record, so the signature must cover
    // the whole file and not just the record.
    changed[100] = 'b';
    QVERIFY(!UpdateSignature::verify(changed, signature, keys.publicKey));
    // A signature one byte short has to be refused, not read past its end.
    QVERIFY(!UpdateSignature::verify(data, signature.left(63), keys.publicKey));
    // The signature is intact here but belongs to another key pair.
    QVERIFY(!UpdateSignature::verify(data, signature, UpdateSignature::generateKeyPair().publicKey));
    QVERIFY(!UpdateSignature::verify(data, signature, QByteArray(32, '\0')));
    QVERIFY(!UpdateSignature::verify(data, signature, QByteArray()));
}

// The run goes on in the event loop after this returns, so a test can still look at the window's
// first state or connect to its signals. The scripted dialogs must be set up before the loop runs.
std::unique_ptr<UpdateWindow> UpdaterTest::openWindow(int timeoutMs) {
    UpdateSettings settings;
    settings.programFolder = programFolder->path() + u'/';
    settings.serverBase = sandbox.rootUrl();
    settings.publicKey = keys.publicKey;
    settings.pauseMs = 10;
    settings.timeoutMs = timeoutMs;
    // The argument list is what a restarted program is expected to receive. The callback takes the
    // place of a real process start: it notes the command line in `started` and reports success.
    auto window = std::make_unique<UpdateWindow>(settings, QStringList{QStringLiteral("--sandbox"), sandbox.host()},
                                                 [this](const QString& program, const QStringList& arguments) {
                                                     started = QStringList{program} + arguments;
                                                     return true;
                                                 });
    window->show();
    return window;
}

// The version text and the record inside the program are set separately, so a test can make them
// disagree. A failed QVERIFY leaves only this helper: the test is marked as failed, but its next
// lines still run.
void UpdaterTest::serve(const QString& version, const QByteArray& program, const QByteArray& signedBytes,
                        bool withSignature) {
    const QString folder = serverFolder->path() + u'/';
    QVERIFY(writeFile(folder + QStringLiteral("versioninfo.txt"), version.toLatin1()));
    QVERIFY(writeFile(folder + QStringLiteral("Orvello"), program));
    // A null array, the default argument, means that the program itself is signed. Other bytes
    // give a well-formed signature by the right key that does not fit the program.
    if (withSignature)
        QVERIFY(writeFile(folder + QStringLiteral("Orvello.sig"),
                          UpdateSignature::sign(signedBytes.isNull() ? program : signedBytes, keys.privateKey)));
}

// Sees only an end that comes after the connection is made, so call it before anything else runs
// the event loop. The limit of 20 seconds is longer than the window's default time-out of 10,
// which leaves the window time to report its own failure.
UpdateRun::Outcome UpdaterTest::waitForEnd(UpdateWindow& window) {
    std::optional<UpdateRun::Outcome> outcome;
    QObject::connect(&window.run(), &UpdateRun::ended, &window,
                     [&outcome](UpdateRun::Outcome o) { outcome = o; });
    // On a time-out the macro executes a plain return, which does not compile in a function with a
    // return value; the lambda takes it up. The failure is recorded all the same, and the caller
    // then gets Refused as a filler.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 20000); }();
    return outcome.value_or(UpdateRun::Outcome::Refused);
}

void UpdaterTest::holdTheDownload(const QByteArray& installed) {
    QVERIFY(writeFile(installedFile(), installed));
    serve(QStringLiteral("3.7.1.8"), programBytes(QStringLiteral("3.7.1.8"), 6000, 'n'));
    // The stall of 30 seconds outlasts both time-outs used in this class, 10 seconds and 1 second,
    // so the download cannot finish by waiting.
    QVERIFY(sandbox.injectFault(QString(), QStringLiteral("stall"), 1,
                                {{"path", "/Orvello/Orvello"}, {"after", 1}, {"ms", 30000}}));
}

// Makes the enum known to Qt's type system so that it can be a column of a data table. It has to
// stand before the first addColumn() that uses it.
Q_DECLARE_METATYPE(UpdateRun::Outcome)

void UpdaterTest::outcomes_data() {
    QTest::addColumn<QString>("installed"); // empty: no program file
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<UpdateRun::Outcome>("outcome");
    QTest::addColumn<QString>("message"); // its beginning
    using O = UpdateRun::Outcome;
    // No dialog is expected for an installed update, so the message column is not used in these
    // rows.
    QTest::newRow("one build newer") << "3.7.1.7" << "3.7.1.8" << "" << O::Installed << "";
    QTest::newRow("3.9 to 3.10") << "3.9.0.0" << "3.10.0.0" << "" << O::Installed << "";
    QTest::newRow("no program file") << "" << "3.7.1.8" << "" << O::Installed << "";
    QTest::newRow("equal") << "3.7.1.7" << "3.7.1.7" << "" << O::UpToDate << kUpToDate;
    QTest::newRow("older on the server") << "3.10.0.0" << "3.9.0.0" << "" << O::UpToDate << kUpToDate;
    // An empty beginning fits any message, so this row checks the dialog's caption and icon but
    // not its wording.
    QTest::newRow("truncated download") << "3.7.1.7" << "3.7.1.8" << "truncate" << O::Refused << "";
    QTest::newRow("bad signature") << "3.7.1.7" << "3.7.1.8" << "bad signature" << O::Refused
                                   << "更新文件的签名无效, 不能安装. 已安装的程序没有改变.";
    QTest::newRow("no signature") << "3.7.1.7" << "3.7.1.8" << "no signature" << O::Refused
                                  << "更新文件没有签名, 不能安装. 已安装的程序没有改变.";
    QTest::newRow("an older release under a newer number")
        << "3.7.1.7" << "3.7.1.9" << "old release" << O::Refused << "更新文件的版本(3.7.1.6)与服务器公布的版本(3.7.1.9)不符";
    QTest::newRow("version text unreadable") << "3.7.1.7" << "<html>" << "" << O::NoServer
                                             << "无法获取服务器更新资料: 服务器的版本号无法识别(<html>).";
    QTest::newRow("no release on the server") << "3.7.1.7" << "3.7.1.8" << "no release" << O::NoServer
                                              << "无法获取服务器更新资料: ";
    // A missing program file ends as NoServer, while a download that breaks off ends as Refused.
    // The difference decides which dialogs appear and whether the window stays open.
    QTest::newRow("program file gone") << "3.7.1.7" << "3.7.1.8" << "no file" << O::NoServer
                                       << "无法获取服务器更新资料: ";
    QTest::newRow("connection cut") << "3.7.1.7" << "3.7.1.8" << "drop" << O::Refused << "下载更新文件失败: ";
}

void UpdaterTest::outcomes() {
    QFETCH(QString, installed);
    QFETCH(QString, server);
    QFETCH(QString, fault);
    QFETCH(UpdateRun::Outcome, outcome);
    QFETCH(QString, message);

    // Built even when nothing is installed, because the checks below choose between these bytes
    // and an empty array.
    const QByteArray old = programBytes(installed, 300000, 'o');
    if (!installed.isEmpty())
        QVERIFY(writeFile(installedFile(), old));
    // Exactly a megabyte: its size is shown in MB.
    const QByteArray release = programBytes(fault == u"old release" ? QStringLiteral("3.7.1.6") : server, 1048576, 'n');
    // For "bad signature" the old program's bytes are signed in place of the release, so key and
    // length are right and only the content differs.
    serve(server, release, fault == u"bad signature" ? old : QByteArray(), fault != u"no signature");
    if (fault == u"no release")
        QVERIFY(QFile::remove(serverFolder->path() + QStringLiteral("/versioninfo.txt")));
    if (fault == u"no file")
        QVERIFY(QFile::remove(serverFolder->path() + QStringLiteral("/Orvello")));
    if (fault == u"truncate" || fault == u"drop") {
        // The HEAD request goes through; the download is cut, also when the client asks again.
        QVERIFY(sandbox.injectFault(QString(), fault, -1,
                                    {{"path", "/Orvello/Orvello"}, {"after", 1}, {"bytes", 200000}}));
    }

    // The expected dialogs are listed in order before the window opens, since they appear while
    // waitForEnd() runs the event loop.
    ScriptedDialogs dialogs;
    if (outcome == UpdateRun::Outcome::UpToDate || outcome == UpdateRun::Outcome::NoServer) {
        dialogs.expectPrefix(kCaption, outcome == UpdateRun::Outcome::UpToDate ? DialogIcon::Information : DialogIcon::Warning,
                             message);
        // These two outcomes ask a second question right after the message and then close the
        // window. A refused update shows only its reason at this point.
        dialogs.expect(kCaption, DialogIcon::Question,
                       outcome == UpdateRun::Outcome::UpToDate ? kRestartQuestion : kOldProgramQuestion,
                       DialogAnswer::No);
    } else if (outcome == UpdateRun::Outcome::Refused) {
        dialogs.expectPrefix(kCaption, DialogIcon::Warning, message);
    }
    std::unique_ptr<UpdateWindow> window = openWindow();
    QCOMPARE(waitForEnd(*window), outcome);
    QCOMPARE(dialogs.problems(), QString());

    // The widgets are found by object name, so renaming one in the window makes findChild() return
    // null here.
    auto* button = window->findChild<QPushButton*>("updateButton");
    const QString status = window->findChild<QLabel*>("updateStatus")->text();
    const QString row = window->findChild<QTreeWidget*>("updateRows")->topLevelItem(0)->text(0);
    if (outcome == UpdateRun::Outcome::Installed) {
        QCOMPARE(readFile(installedFile()), release);
        // A downloaded file is not executable by itself, so installing must also set the
        // permission or the restart would fail.
        QVERIFY(QFileInfo(installedFile()).isExecutable());
        QCOMPARE(button->text(), QStringLiteral("完成"));
        QCOMPARE(status, QStringLiteral("执行在线升级完毕."));
        // The row names the version announced by the server, and 1048576 bytes are just enough for
        // the size to appear in MB.
        QCOMPARE(row, QStringLiteral("岚雀淘宝库存同步助手 %1 文件大小:(1.00MB)").arg(server));
        QVERIFY(window->isVisible());
    } else {
        // With no program before the run there must be none after it: a missing file reads as
        // empty.
        QCOMPARE(readFile(installedFile()), installed.isEmpty() ? QByteArray() : old);
        if (outcome == UpdateRun::Outcome::Refused) {
            // The window stays, with the reason.
            QVERIFY(window->isVisible());
            QVERIFY2(status.contains(QStringLiteral("已安装的程序没有改变")), qPrintable(status));
        } else {
            QVERIFY(!window->isVisible());
        }
        // Nothing was installed: the button never says it was.
        QCOMPARE(button->text(), outcome == UpdateRun::Outcome::UpToDate ? QStringLiteral("完成") : QStringLiteral("关闭"));
    }
    QVERIFY(!QFile::exists(installedFile() + QStringLiteral(".tmp~")));
    // The questions were answered with No or not asked at all, so the launch callback must not
    // have been called.
    QVERIFY(started.isEmpty());
}

void UpdaterTest::installedThenRestarted() {
    QVERIFY(writeFile(installedFile(), programBytes(QStringLiteral("3.7.1.7"), 5000, 'o')));
    serve(QStringLiteral("3.7.1.8"), programBytes(QStringLiteral("3.7.1.8"), 6000, 'n'));
    std::unique_ptr<UpdateWindow> window = openWindow();
    // Read before the event loop has run, so the window still shows its waiting text.
    QCOMPARE(window->findChild<QLabel*>("updateHeadline")->text(), QStringLiteral("正在等待执行更新"));
    QCOMPARE(window->size(), QSize(481, 386));
    QCOMPARE(waitForEnd(*window), UpdateRun::Outcome::Installed);
    QCOMPARE(window->findChild<QTreeWidget*>("updateRows")->topLevelItem(0)->text(1), QStringLiteral("完成"));
    QVERIFY(!window->findChild<QProgressBar*>("updateProgress")->isVisible());

    ScriptedDialogs dialogs;
    // Scripted only after the run has ended, because the question belongs to the click on the
    // button and not to the end of the update.
    dialogs.expect(kCaption, DialogIcon::Question, kRestartQuestion, DialogAnswer::Yes);
    QTest::mouseClick(window->findChild<QPushButton*>("updateButton"), Qt::LeftButton);
    QCOMPARE(dialogs.problems(), QString());
    QVERIFY(!window->isVisible());
    // The new program is started from the installed path and gets the extra arguments handed to
    // the window, so it works against the same sandbox.
    QCOMPARE(started, (QStringList{installedFile(), QStringLiteral("--sandbox"), sandbox.host()}));
}

void UpdaterTest::failureOffersTheOldProgram_data() {
    QTest::addColumn<QString>("installed"); // empty: no program file
    QTest::addColumn<QString>("server");    // the version served; "<html>" cannot be read
    QTest::addColumn<bool>("badSignature");
    QTest::addColumn<QString>("message");   // its beginning
    QTest::newRow("version check failed") << "3.7.1.7" << "<html>" << false
                                          << "无法获取服务器更新资料: 服务器的版本号无法识别(<html>).";
    QTest::newRow("download refused") << "3.7.1.7" << "3.7.1.8" << true << "更新文件的签名无效, 不能安装.";
    QTest::newRow("version check failed, nothing installed") << "" << "<html>" << false
                                                             << "无法获取服务器更新资料: ";
}

// After a failure the window says the update did not happen and, on closing, offers to start the
// program that is still installed (nothing to offer when there is none).
void UpdaterTest::failureOffersTheOldProgram() {
    QFETCH(QString, installed);
    QFETCH(QString, server);
    QFETCH(bool, badSignature);
    QFETCH(QString, message);
    const QByteArray old = programBytes(installed, 5000, 'o');
    if (!installed.isEmpty())
        QVERIFY(writeFile(installedFile(), old));
    const QByteArray release = programBytes(QStringLiteral("3.7.1.8"), 6000, 'n');
    // In the row with a bad signature the signed bytes are those of the old program, so the
    // release fails its check after the download.
    serve(server, release, badSignature ? old : QByteArray());
    ScriptedDialogs dialogs;
    dialogs.expectPrefix(kCaption, DialogIcon::Warning, message);
    // With no program on disk there is nothing to start, so the message is the only dialog.
    if (!installed.isEmpty())
        dialogs.expect(kCaption, DialogIcon::Question, kOldProgramQuestion, DialogAnswer::Yes);
    std::unique_ptr<UpdateWindow> window = openWindow();
    const UpdateRun::Outcome outcome = waitForEnd(*window);
    // The table does not name the outcome: the version check ends in NoServer, the signature check
    // in Refused.
    QVERIFY(outcome == UpdateRun::Outcome::NoServer || outcome == UpdateRun::Outcome::Refused);
    auto* button = window->findChild<QPushButton*>("updateButton");
    QCOMPARE(button->text(), QStringLiteral("关闭"));
    // After NoServer the question has already been answered and the window is closed. After
    // Refused it is still open, and the click brings up the question.
    if (window->isVisible())
        QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QCOMPARE(dialogs.problems(), QString());
    QCOMPARE(readFile(installedFile()), installed.isEmpty() ? QByteArray() : old);
    const QStringList oldProgram{installedFile(), QStringLiteral("--sandbox"), sandbox.host()};
    // Yes was answered where the question came up, so the old program must have been started with
    // the window's arguments.
    QCOMPARE(started, installed.isEmpty() ? QStringList() : oldProgram);
}

// "取消" while the server holds the download: the window closes at once, without the restart question.
void UpdaterTest::stalledDownloadCancelled() {
    const QByteArray old = programBytes(QStringLiteral("3.7.1.7"), 5000, 'o');
    holdTheDownload(old);
    // Nothing is scripted, since cancelling must bring up neither a warning nor a question.
    ScriptedDialogs dialogs;
    std::unique_ptr<UpdateWindow> window = openWindow();
    auto* rows = window->findChild<QTreeWidget*>("updateRows");
    // Waits for the row to report the download, so that the click does not fall into the version
    // check.
    QTRY_COMPARE(rows->topLevelItem(0)->text(1), QStringLiteral("下载中(HTTP)..."));
    QTest::qWait(200);
    QTest::mouseClick(window->findChild<QPushButton*>("updateButton"), Qt::LeftButton);
    // Checked straight after the click with no event loop in between, so closing the window and
    // stopping the run must both happen within the click's handler.
    QVERIFY(!window->isVisible());
    QVERIFY(!window->run().running());
    QCOMPARE(dialogs.problems(), QString());
    QCOMPARE(readFile(installedFile()), old);
    // Cancelling has to clear away the partly written download as well.
    QVERIFY(!QFile::exists(installedFile() + QStringLiteral(".tmp~")));
    QVERIFY(started.isEmpty());
}

void UpdaterTest::stalledDownloadTimesOut() {
    const QByteArray old = programBytes(QStringLiteral("3.7.1.7"), 5000, 'o');
    holdTheDownload(old);
    ScriptedDialogs dialogs;
    // The whole text is compared here: the "1 秒" in it comes from the 1000 ms given to
    // openWindow() below.
    dialogs.expect(kCaption, DialogIcon::Warning,
                   QStringLiteral("下载更新文件失败: 服务器在 1 秒内没有应答. 已安装的程序没有改变."));
    std::unique_ptr<UpdateWindow> window = openWindow(1000);
    // The one-second limit ends the run long before the server's stall of 30 seconds is over.
    QCOMPARE(waitForEnd(*window), UpdateRun::Outcome::Refused);
    QCOMPARE(dialogs.problems(), QString());
    QCOMPARE(readFile(installedFile()), old);
    QVERIFY(!QFile::exists(installedFile() + QStringLiteral(".tmp~")));
}

// The tests create real widgets, so they need a full application object and not just an event
// loop.
QTEST_MAIN(UpdaterTest)
#include "tst_updater.moc"
