// The sync plan's cycle on its own, with steps that do what each case tells them: the interval in
// force, the order of the steps and the hints after each, the return to waiting, the halt after a
// failed step, the retry when another operation is busy, and stopping in every state.
#include "common/Clock.h"
#include "common/Timings.h"
#include "store/Database.h"
#include "store/ParameterStore.h"
#include "support/TestProgram.h"
#include "syncplan/SyncPlan.h"
#include "taobao/PlatformRefusal.h"
#include "syncplan/SyncPlanHints.h"
#include "syncplan/SyncPlanSettings.h"
#include "syncplan/SyncSteps.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// The hint texts below and several literals in the tests spell this account name out again, so
// changing it here alone breaks their exact comparisons.
const QString kAccount = QStringLiteral("小鹿家的衣橱");
// init() stores this and kUploadTime as parameters. The fake steps store no times of their own, so
// the waiting hint still shows these two after a finished download or upload.
const QString kDownloadTime = QStringLiteral("2024/10/01 08:05:00");
const QString kUploadTime = QStringLiteral("2024/10/01 08:06:00");
// The instant the clock is held at. kNowText is the same instant written as the hint writes it,
// and it differs from kUploadTime so that a hint showing the current time can be told from one
// showing the stored time.
const QDateTime kNow(QDate(2024, 10, 1), QTime(9, 15, 30));
const QString kNowText = QStringLiteral("2024/10/01 09:15:30");

// Compared character by character. The waiting text has no blank after the colon, while the
// running text has one.
const QString kWaiting5 = QStringLiteral("同步计划状态:等待中...(间隔:5分钟)-小鹿家的衣橱");
const QString kRunning = QStringLiteral("同步计划状态: 执行中...(小鹿家的衣橱)");

// Stands in for the real operations. A start call logs itself and returns whether the step began;
// the step then stays open until the test calls downloadFinished() or uploadFinished() on the
// plan, so a test can look at the state in between.
class FakeSteps final : public SyncSteps {
public:
    // Set after construction, because the plan itself needs the steps in its constructor. Not
    // owned. startUpload() dereferences it when uploadFindsNothing or uploadRefusal is set, so it
    // must be assigned before such an upload starts.
    SyncPlan* plan = nullptr;
    bool isBusy = false;
    bool downloadBegins = true;
    bool uploadBegins = true;
    // The upload finds no checked row and tells the plan before it returns.
    bool uploadFindsNothing = false;
    // The upload is refused for what it would change, and says why before it returns.
    QString uploadRefusal;
    // The plan's hint as it read inside startUpload(), before the call returned to the plan.
    QString hintUnderTheBox;
    QStringList log;

    bool busy() const override { return isBusy; }
    // The call is logged before the answer is given, so a download that does not begin still
    // appears in the log.
    bool startDownload() override {
        log << QStringLiteral("download");
        return downloadBegins;
    }
    bool startUpload() override {
        log << QStringLiteral("upload");
        // The plan is called back while it is still inside its own startUpload() call, and then
        // gets false as well. The false must not turn the return to waiting into a halt;
        // nothingToUploadReturnsToWaiting() checks this.
        if (uploadFindsNothing) {
            plan->nothingToUpload();
            return false;
        }
        // Here too the callback comes before the false. The reason given in the callback has to
        // survive the plain "did not begin" answer that follows it.
        if (!uploadRefusal.isEmpty()) {
            plan->uploadRefused(uploadRefusal);
            hintUnderTheBox = plan->hint(); // the upload's error box waits for the seller here
            return false;
        }
        return uploadBegins;
    }
    void releaseRunningStep() override { log << QStringLiteral("release"); }
    QString accountName() const override { return kAccount; }
};

// Builds the settings directly, without the parameter store. The default of 5 minutes makes an
// interval of 300 ticks and matches kWaiting5.
SyncPlanSettings settingsFor(bool download, bool upload, int minutes = 5) {
    SyncPlanSettings settings;
    settings.storedMinutes = minutes;
    settings.downloadStep = download;
    settings.uploadStep = upload;
    return settings;
}

using State = SyncPlan::State;
} // namespace

// Qt Test runs init() and cleanup() around each test function and each of its data rows, so no row
// sees the store or clock of another. In the tests the steps are declared before the plan, so they
// outlive it.
class SyncPlanCycleTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void intervalInForce_data();
    void intervalInForce();
    void cyclesRepeat_data();
    void cyclesRepeat();
    void nothingToUploadReturnsToWaiting_data();
    void nothingToUploadReturnsToWaiting();
    void failedStepHalts_data();
    void failedStepHalts();
    void busyAtIntervalEndRetriesNextTick();
    void stopInEveryState_data();
    void stopInEveryState();
    void nextCycleCountsDown();
    void refusedUploadHaltsWithItsReasons();
    void refusedSessionHaltsWithTheReason();

private:
    // Ticks until the countdown is over; false when a step started before.
    bool tickThroughInterval(SyncPlan& plan, FakeSteps& steps, int minutes = 5);

    std::unique_ptr<TestProgram> program;
};

// The store has to be open before the parameters are written. If opening fails, QVERIFY leaves
// init() at once and Qt Test does not run the test function.
void SyncPlanCycleTest::init() {
    program = std::make_unique<TestProgram>();
    QVERIFY(program->openStore());
    // The test drives the ticks itself; the timer must never fire on its own.
    Timings::current().syncTickMs = 3600 * 1000;
    // With the clock held still, the time the plan notes for an upload that found nothing can be
    // compared exactly with kNowText.
    Clock::setFixed(kNow);
    SetParameter(Parameter::SourceDownloadTime, kDownloadTime);
    SetParameter(Parameter::TargetUpdateTime, kUploadTime);
}

// Gives the clock back before the program goes, so a fixed time does not leak into the next test.
void SyncPlanCycleTest::cleanup() {
    Clock::setFixed(std::nullopt);
    program.reset();
}

// Expects a plan that has just begun waiting, with zero seconds waited. For 5 minutes the loop
// makes ticks 1 to 299 and checks after each that the count equals the tick number and that no
// step was logged.
bool SyncPlanCycleTest::tickThroughInterval(SyncPlan& plan, FakeSteps& steps, int minutes) {
    const qsizetype before = steps.log.size();
    for (int i = 1; i < minutes * 60; ++i) {
        plan.countdownTick();
        if (steps.log.size() != before || plan.secondsWaited() != i)
            return false;
    }
    // Tick 300 stays outside the loop because it starts a step and puts the count back to 0. The
    // result says nothing about which step started, or whether it began, so callers check the log
    // or the state themselves.
    plan.countdownTick();
    return true;
}

// Numbers below 5 and texts that are no number give 5; numbers above 100 give 100. 35791395
// minutes are 2147483700 seconds, just past the int maximum of 2147483647, so the limit must apply
// before the multiplication. 99999999999 does not even fit an int, yet has to count as too large
// and not as unreadable.
void SyncPlanCycleTest::intervalInForce_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("minutes");
    QTest::newRow("3 counts as 5") << "3" << 5;
    QTest::newRow("4 counts as 5") << "4" << 5;
    QTest::newRow("5") << "5" << 5;
    QTest::newRow("10") << "10" << 10;
    QTest::newRow("blanks around") << " 12 " << 12;
    QTest::newRow("negative") << "-1" << 5;
    QTest::newRow("not a number") << "abc" << 5;
    QTest::newRow("empty") << "" << 5;
    QTest::newRow("100") << "100" << 100;
    QTest::newRow("above the range counts as 100") << "101" << 100;
    QTest::newRow("minutes whose seconds overflow an int") << "35791395" << 100;
    QTest::newRow("beyond an int") << "99999999999" << 100;
}

// Goes through the stored text and LoadSyncPlanSettings(), unlike the other tests, so it covers
// reading and limiting the value together. The 100-minute rows tick 6000 times.
void SyncPlanCycleTest::intervalInForce() {
    QFETCH(QString, stored);
    QFETCH(int, minutes);
    SetParameter(Parameter::SyncInterval, stored);
    FakeSteps steps;
    SyncPlan plan(steps, appDb());
    steps.plan = &plan;
    plan.start(LoadSyncPlanSettings(appDb()));

    QCOMPARE(plan.intervalMinutes(), minutes);
    QCOMPARE(plan.hint(), QStringLiteral("同步计划状态:等待中...(间隔:%1分钟)-小鹿家的衣橱").arg(minutes));
    QVERIFY(plan.isCounting());
    // The first step runs one full interval after the start, not a tick earlier.
    QVERIFY(tickThroughInterval(plan, steps, minutes));
    QCOMPARE(steps.log, QStringList{"download"});
    QCOMPARE(plan.state(), State::Downloading);
    // The count goes back to 0 when the step starts, not when it ends.
    QCOMPARE(plan.secondsWaited(), 0);
    QVERIFY(!plan.isCounting());
    QCOMPARE(plan.hint(), kRunning);
}

// The waiting hint carries a time line for a step that is switched on and leaves out the line of
// the one that is off.
void SyncPlanCycleTest::cyclesRepeat_data() {
    QTest::addColumn<bool>("download");
    QTest::addColumn<bool>("upload");
    QTest::addColumn<QStringList>("stepsOfACycle");
    QTest::addColumn<QString>("waitingHint");
    QTest::newRow("download then upload")
        << true << true << QStringList{"download", "upload"}
        << kWaiting5 + "\r\n完成下载:" + kDownloadTime + "\r\n完成上传:" + kUploadTime;
    QTest::newRow("download only") << true << false << QStringList{"download"}
                                   << kWaiting5 + "\r\n完成下载:" + kDownloadTime;
    QTest::newRow("upload only") << false << true << QStringList{"upload"}
                                 << kWaiting5 + "\r\n完成上传:" + kUploadTime;
}

void SyncPlanCycleTest::cyclesRepeat() {
    QFETCH(bool, download);
    QFETCH(bool, upload);
    QFETCH(QStringList, stepsOfACycle);
    QFETCH(QString, waitingHint);
    FakeSteps steps;
    SyncPlan plan(steps, appDb());
    steps.plan = &plan;
    QSignalSpy hints(&plan, &SyncPlan::hintChanged);
    QSignalSpy animation(&plan, &SyncPlan::stepRunningChanged);
    plan.start(settingsFor(download, upload));

    // The second round shows that finishing a cycle restarts the full interval:
    // tickThroughInterval() fails if the count does not begin again at 0.
    for (int cycle = 1; cycle <= 2; ++cycle) {
        QVERIFY(tickThroughInterval(plan, steps));
        if (download) {
            QCOMPARE(plan.state(), State::Downloading);
            plan.downloadFinished(true);
        }
        if (upload) {
            QCOMPARE(plan.state(), State::Uploading);
            // With both steps on, the upload follows the download without another wait, and the
            // hint already shows the download's time above the upload line.
            if (download) {
                QCOMPARE(plan.hint(), QStringLiteral("同步计划状态:(小鹿家的衣橱)\r\n完成下载:") +
                                          kDownloadTime + QStringLiteral("\r\n正在上传..."));
            }
            plan.uploadFinished(true);
        }
        QCOMPARE(plan.state(), State::Waiting);
        QCOMPARE(plan.hint(), waitingHint);
        QVERIFY(plan.isCounting());
        QCOMPARE(plan.secondsWaited(), 0);
        QStringList expected;
        // The log is never cleared, so after the second cycle it must hold the cycle's steps
        // twice, for example download, upload, download, upload.
        for (int i = 0; i < cycle; ++i)
            expected << stepsOfACycle;
        QCOMPARE(steps.log, expected);
    }
    QCOMPARE(hints.first().first().toString(), kWaiting5);
    // The sign turns while a cycle's steps run and rests between cycles.
    QCOMPARE(animation.size(), 4);
    // Two cycles give on, off, on, off. Four signals even with both steps on means that passing
    // from download to upload sends none, and that start() sends none either.
    for (int i = 0; i < animation.size(); ++i)
        QCOMPARE(animation[i].first().toBool(), i % 2 == 0);
}

// toldDuringStart chooses the path: true makes the fake call nothingToUpload() from inside
// startUpload(); false lets the upload begin and the test calls it afterwards.
void SyncPlanCycleTest::nothingToUploadReturnsToWaiting_data() {
    QTest::addColumn<bool>("download");
    QTest::addColumn<bool>("toldDuringStart");
    QTest::newRow("after a download") << true << true;
    QTest::newRow("upload only") << false << true;
    QTest::newRow("told after the start") << true << false;
}

void SyncPlanCycleTest::nothingToUploadReturnsToWaiting() {
    QFETCH(bool, download);
    QFETCH(bool, toldDuringStart);
    FakeSteps steps;
    SyncPlan plan(steps, appDb());
    steps.plan = &plan;
    steps.uploadFindsNothing = toldDuringStart;
    plan.start(settingsFor(download, true));
    QVERIFY(tickThroughInterval(plan, steps));
    if (download)
        plan.downloadFinished(true);
    if (!toldDuringStart)
        plan.nothingToUpload();

    // Not a failure: the plan waits for the next cycle, with the current time as the upload's.
    QCOMPARE(plan.state(), State::Waiting);
    QVERIFY(plan.isCounting());
    // The upload line shows the fixed current time, not the stored kUploadTime. Both time lines
    // are expected in all three rows, the upload-only one included, unlike after a finished upload
    // in cyclesRepeat().
    QCOMPARE(plan.hint(), kWaiting5 + "\r\n完成下载:" + kDownloadTime + "\r\n完成上传:" + kNowText);
    QVERIFY(tickThroughInterval(plan, steps));
    // The next cycle starts from its first step again, which is the upload when the download is
    // off.
    QCOMPARE(steps.log.last(), download ? QStringLiteral("download") : QStringLiteral("upload"));
}

void SyncPlanCycleTest::failedStepHalts_data() {
    QTest::addColumn<bool>("download");
    QTest::addColumn<QString>("failure");
    QTest::newRow("download error box") << true << "download error";
    QTest::newRow("download refused") << true << "download refused";
    QTest::newRow("upload error box after a download") << true << "upload error";
    QTest::newRow("upload error box, upload only") << false << "upload error";
    QTest::newRow("upload refused") << false << "upload refused";
}

// A refused step answers false on the last tick of the interval, so the plan has halted before any
// ending is reported. An error box is a step that began and then ends with false.
void SyncPlanCycleTest::failedStepHalts() {
    QFETCH(bool, download);
    QFETCH(QString, failure);
    FakeSteps steps;
    SyncPlan plan(steps, appDb());
    steps.plan = &plan;
    steps.downloadBegins = failure != "download refused";
    steps.uploadBegins = failure != "upload refused";
    QSignalSpy animation(&plan, &SyncPlan::stepRunningChanged);
    plan.start(settingsFor(download, true));
    QVERIFY(tickThroughInterval(plan, steps));
    // In the "download refused" row the second branch also runs. The plan is already halted then
    // and must ignore the reported success.
    if (failure == "download error")
        plan.downloadFinished(false);
    else if (download)
        plan.downloadFinished(true);
    if (failure == "upload error")
        plan.uploadFinished(false);

    QCOMPARE(plan.state(), State::Halted);
    // A halted plan still counts as running, though nothing is being counted down; it takes stop()
    // to bring it to Idle.
    QVERIFY(plan.isRunning());
    QVERIFY(!plan.isCounting());
    QCOMPARE(animation.last().first().toBool(), false);
    QVERIFY2(plan.hint().startsWith(QStringLiteral("同步计划状态:出错已暂停(")), qPrintable(plan.hint()));
    // The 400 ticks that follow exceed the 300 of a whole interval, so a countdown that was still
    // alive would start a step and lengthen the log.
    const QStringList stepsSoFar = steps.log;
    // No further cycle: neither the countdown nor a late ending of a step starts one.
    for (int i = 0; i < 400; ++i)
        plan.countdownTick();
    plan.downloadFinished(true);
    plan.uploadFinished(true);
    plan.nothingToUpload();
    QCOMPARE(plan.state(), State::Halted);
    QCOMPARE(steps.log, stepsSoFar);
    QVERIFY(!plan.isCounting());

    plan.stop();
    QCOMPARE(plan.state(), State::Idle);
    QVERIFY(!plan.isRunning());
}

void SyncPlanCycleTest::busyAtIntervalEndRetriesNextTick() {
    FakeSteps steps;
    SyncPlan plan(steps, appDb());
    steps.plan = &plan;
    plan.start(settingsFor(true, true));
    // Busy while counting does not matter; only when the interval is over.
    steps.isBusy = true;
    // Five ticks past the end of the interval. The count stays at 300 instead of growing or
    // starting over, and no start call is made while the steps report busy.
    for (int i = 0; i < 300 + 5; ++i)
        plan.countdownTick();
    QCOMPARE(steps.log, QStringList());
    QCOMPARE(plan.state(), State::Waiting);
    QVERIFY(plan.isCounting());
    QCOMPARE(plan.secondsWaited(), 300);

    steps.isBusy = false;
    // One tick is enough once the other operation is done; the plan does not wait a further
    // interval.
    plan.countdownTick();
    QCOMPARE(steps.log, QStringList{"download"});
    QCOMPARE(plan.state(), State::Downloading);
}

// "release" is expected where a step is open when the plan stops. While waiting none has begun,
// and in the halted row the download has already ended, so neither logs it.
void SyncPlanCycleTest::stopInEveryState_data() {
    QTest::addColumn<QString>("stateToStop");
    QTest::addColumn<QStringList>("stepsAfterStop");
    QTest::newRow("waiting") << "waiting" << QStringList();
    QTest::newRow("downloading") << "downloading" << QStringList{"download", "release"};
    QTest::newRow("uploading") << "uploading" << QStringList{"download", "upload", "release"};
    QTest::newRow("halted") << "halted" << QStringList{"download"};
}

void SyncPlanCycleTest::stopInEveryState() {
    QFETCH(QString, stateToStop);
    QFETCH(QStringList, stepsAfterStop);
    FakeSteps steps;
    SyncPlan plan(steps, appDb());
    steps.plan = &plan;
    plan.start(settingsFor(true, true));
    if (stateToStop == "waiting") {
        // 100 ticks stay well inside the 300 of the interval, so the stop comes in mid-count and
        // has to clear a count that is not 0.
        for (int i = 0; i < 100; ++i)
            plan.countdownTick();
    } else {
        QVERIFY(tickThroughInterval(plan, steps));
        if (stateToStop == "uploading")
            plan.downloadFinished(true);
        if (stateToStop == "halted")
            plan.downloadFinished(false);
    }
    // Created after the wanted state is reached, so it records what stop() itself sends: one
    // signal when a step was open.
    QSignalSpy animation(&plan, &SyncPlan::stepRunningChanged);
    plan.stop();

    QCOMPARE(plan.state(), State::Idle);
    QCOMPARE(plan.secondsWaited(), 0);
    QVERIFY(!plan.isCounting());
    QCOMPARE(steps.log, stepsAfterStop);
    if (stateToStop == "downloading" || stateToStop == "uploading")
        QCOMPARE(animation.size(), 1);
    // The step that was running ends later: it no longer belongs to a plan.
    const QString hint = plan.hint();
    // Upload is switched on in this plan, so a late download success that was still heeded would
    // start an upload and add it to the log.
    plan.downloadFinished(true);
    plan.uploadFinished(true);
    QCOMPARE(steps.log, stepsAfterStop);
    QCOMPARE(plan.hint(), hint);
    QCOMPARE(plan.state(), State::Idle);

    // A new plan counts from the start again.
    plan.start(settingsFor(true, false));
    QCOMPARE(plan.state(), State::Waiting);
    QCOMPARE(plan.secondsWaited(), 0);
    QVERIFY(tickThroughInterval(plan, steps));
    QCOMPARE(steps.log.last(), QStringLiteral("download"));
}

// The wait until the next cycle, second by second, from the start and again after a cycle; none
// while a step runs.
void SyncPlanCycleTest::nextCycleCountsDown() {
    FakeSteps steps;
    SyncPlan plan(steps, appDb());
    steps.plan = &plan;
    QSignalSpy left(&plan, &SyncPlan::nextCycleChanged);
    plan.start(settingsFor(false, true));
    // start() announces the full wait at once, before the first tick: 5 minutes are 300 seconds.
    QCOMPARE(left.takeFirst().first().toInt(), 300);
    plan.countdownTick();
    QCOMPARE(left.takeFirst().first().toInt(), 299);
    // 299 seconds are 4 minutes and 59 seconds. Below an hour the text has minutes and seconds;
    // the 6000 seconds further down become 1:40:00.
    QCOMPARE(NextCycleText(plan.secondsToNextCycle()), QStringLiteral("距下次同步: 04:59"));
    // Two ticks' worth of numbering continues here: one tick was made above, so seconds 2 to 300
    // complete the interval.
    for (int second = 2; second <= 300; ++second)
        plan.countdownTick();
    // The last value announced is 0, while secondsToNextCycle() already answers -1 because a step
    // is running. NextCycleText() turns that -1 into an empty text.
    QCOMPARE(left.last().first().toInt(), 0);
    QCOMPARE(plan.state(), State::Uploading);
    QCOMPARE(plan.secondsToNextCycle(), -1);
    // Emptied so that the next value taken is the one sent when the upload ends and the wait
    // begins again at 300.
    left.clear();
    plan.uploadFinished(true);
    QCOMPARE(left.takeFirst().first().toInt(), 300);
    QCOMPARE(NextCycleText(-1), QString());
    QCOMPARE(NextCycleText(100 * 60), QStringLiteral("距下次同步: 1:40:00"));
}

// The mass-change check refuses the upload: the plan halts, and its hint says why, already while
// the upload's error box is open.
void SyncPlanCycleTest::refusedUploadHaltsWithItsReasons() {
    FakeSteps steps;
    SyncPlan plan(steps, appDb());
    steps.plan = &plan;
    // The fake hands this text to the plan as it is; the percentages are not worked out here. The
    // test needs the hint to end with the same words.
    steps.uploadRefusal = QStringLiteral("将有 1 个SKU的库存变为 0,占已关联SKU的 50%,超过 30% 的限制.");
    plan.start(settingsFor(false, true));
    QVERIFY(tickThroughInterval(plan, steps));
    QCOMPARE(plan.state(), State::Halted);
    QVERIFY2(plan.hint().endsWith(QStringLiteral("\r\n") + steps.uploadRefusal), qPrintable(plan.hint()));
    // The hint read inside startUpload() equals the one after it returned, so the false that
    // followed did not overwrite the reasons.
    QCOMPARE(steps.hintUnderTheBox, plan.hint());
    QVERIFY(!plan.isCounting());
}

// The upload ends because the platform refused the session: the plan halts and says why.
void SyncPlanCycleTest::refusedSessionHaltsWithTheReason() {
    FakeSteps steps;
    SyncPlan plan(steps, appDb());
    steps.plan = &plan;
    plan.start(settingsFor(false, true));
    QVERIFY(tickThroughInterval(plan, steps));
    QCOMPARE(plan.state(), State::Uploading);
    // The refusal is reported first and the failed ending second, so the plan must keep the reason
    // until it halts and then put it on the hint's last line.
    plan.sessionRefused();
    plan.uploadFinished(false);
    QCOMPARE(plan.state(), State::Halted);
    QVERIFY2(plan.hint().endsWith(QStringLiteral("\r\n") + kSessionRefusedText), qPrintable(plan.hint()));
}

// Supplies main(). The generated moc file has to be included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_MAIN(SyncPlanCycleTest)
#include "tst_syncplan_cycle.moc"
