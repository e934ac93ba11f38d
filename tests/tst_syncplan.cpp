// The sync plan in the real window against the sandbox: its settings dialog, the checks before a
// plan starts, plans that download, stopping, halting after an error box, a busy window at the
// end of the interval, and the window staying reachable where the desktop has no tray.
#include "accounts/ui/AuthorizationController.h"
#include "alerts/AlertSettings.h"
#include "alerts/AlertStore.h"
#include "alerts/ui/AlertDesk.h"
#include "common/AppSettings.h"
#include "comparison/ComparisonModel.h"
#include "comparison/ui/ComparisonPage.h"
#include "fixtures/DownloadFixture.h"
#include "shopwrites/StockUpload.h"
#include "shopwrites/ui/StockPushPreviewDialog.h"
#include "shopwrites/ui/UploadController.h"
#include "support/WindowParts.h"
#include "syncplan/SyncPlan.h"
#include "syncplan/SyncPlanStart.h"
#include "syncplan/ui/SyncPlanController.h"
#include "syncplan/ui/SyncPlanSettingsDialog.h"
#include "syncplan/ui/TrayAnimation.h"
#include "taobao/ApiTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTimer>

using namespace download_fixture;

namespace {
const QString kSettingsDone = QStringLiteral("设置同步计划完成,请确认.");
const QString kNoOwnSourceLinks = QStringLiteral("没有配置源下载源,请进入<配置源下载源>进行配置勾选");
// A SKU of the supplier's first item.
const QString kSupplierItem = QStringLiteral("520314786001");
const QString kSupplierSku = QStringLiteral("4312875600017");

void setPlanSettings(const QString& minutes, bool download, bool upload) {
    SetParameter(Parameter::SyncInterval, minutes);
    SetParameter(Parameter::SyncDownloadStep, download ? "1" : "0");
    SetParameter(Parameter::SyncUploadStep, upload ? "1" : "0");
}

QString storedSettings() {
    return GetParameter(Parameter::SyncInterval) + u'|' + GetParameter(Parameter::SyncDownloadStep) + u'|' +
           GetParameter(Parameter::SyncUploadStep);
}

// Runs `steps` once the settings dialog is up; a dialog still open afterwards is cancelled.
void whenDialogShows(std::function<void(SyncPlanSettingsDialog*)> steps) {
    QTimer::singleShot(0, [steps] {
        auto* dialog = qobject_cast<SyncPlanSettingsDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        steps(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

struct PlanProgram : DownloadProgram {
    SyncPlanController* planner = nullptr;

    bool startWith(const SandboxProcess& sandbox) {
        if (!start(sandbox))
            return false;
        // One plan second is one millisecond: a five-minute interval passes in a fraction of a second.
        Timings::current().syncTickMs = 1;
        // The hints name the account shown in the account box.
        part<QComboBox>(window, "accountChoice")->addItem(kSeller);
        part<QComboBox>(window, "accountChoice")->setCurrentText(kSeller);
        planner = &startedApp().syncPlan();
        // One row, one call: these tests count the calls of each SKU (the calls by item have tests
        // of their own).
        startedApp().comparisonOptions().commitStockByItem(false);
        return planner != nullptr;
    }
    SyncPlan& plan() { return planner->plan(); }

    // The summary of the preview shown before a plan that uploads starts; empty when none showed.
    QString previewShown;

    // "执行同步计划", answering its question with Yes and the preview of the first push (where
    // there is one) with "开始同步计划", or "取消" when `startAfterPreview` is false.
    void startPlan(bool startAfterPreview = true) {
        dialogs.expect("提示", DialogIcon::Question, kSyncPlanQuestion, DialogAnswer::Yes);
        previewShown.clear();
        QTimer::singleShot(0, window, [this, startAfterPreview] {
            auto* preview = qobject_cast<StockPushPreviewDialog*>(QApplication::activeModalWidget());
            if (!preview)
                return;
            previewShown = part<QLabel>(preview, "previewSummary")->text();
            part<QPushButton>(preview, startAfterPreview ? "previewStartButton" : "previewCloseButton")->click();
        });
        part<QPushButton>(window, "runSyncPlanButton")->click();
    }
    // The plan as an upload needs it: logged in, with target rows.
    void allowUpload() {
        emit startedApp().authorization().shopOperationsEnabled(true);
    }
};

// The seller's SKU paired with kSupplierSku (merchant code ZY2301, 黑色, 尺码:S).
const QString kSellerSku = QStringLiteral("4312875605763");

int supplierStock(const SandboxProcess& sandbox, const QString& numIid, const QString& skuId) {
    for (const QJsonValue& sku : sandbox.item(numIid)["skus"].toArray()) {
        if (sku["sku_id"].toString() == skuId)
            return sku["quantity"].toInt();
    }
    return -1;
}

bool setSupplierStock(SandboxProcess& sandbox, int quantity) {
    return sandbox.updateItem(
        QJsonObject{{"num_iid", kSupplierItem},
                    {"skus", QJsonArray{QJsonObject{{"sku_id", kSupplierSku}, {"quantity", quantity}}}}});
}

// The seller's first item downloaded as target rows, and the supplier's matching item as the
// checked source link.
bool prepareShops(PlanProgram& p) {
    addLinks(1, {sellerId(0)});
    addLinks(0, {supplierId(0)});
    p.allowUpload();
    p.dialogs.expect("提示", DialogIcon::Question, kQuestion, DialogAnswer::Yes)
        .expect("提示", DialogIcon::Information, kTargetDone);
    return p.runTarget() == std::optional<bool>(true) && p.dialogs.problems().isEmpty();
}

void addTargetRow() {
    runSql(appDb(), "insert into TB_Object(UserID,num_iid,title) values(?,?,?)",
           {kSeller, sellerId(0), "目标宝贝"});
}
} // namespace

class SyncPlanTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void settingsDialog_data();
    void settingsDialog();
    void settingsDialogKeptAndRefusedWhileBusy();
    void startChecks_data();
    void startChecks();
    void downloadOnlyPlanFollowsTheSupplier();
    void stopDuringCountdown_data();
    void stopDuringCountdown();
    void failedStepHaltsThePlan_data();
    void failedStepHaltsThePlan();
    void busyWindowAtIntervalEndRetriesNextTick();
    void stopWhileDownloadRunsEndsItInteractively();
    void shopStockFollowsTheSupplierEveryCycle();
    void uploadOnlyPlanPushesCheckedRows();
    void runningPlanKeepsItsOwnView();
    void guardHaltIsAnAlertThatReachesTheRobot();

private:
    std::unique_ptr<SandboxProcess> sandbox;
};

void SyncPlanTest::initTestCase() {
    sandbox = std::make_unique<SandboxProcess>();
    QVERIFY2(sandbox->start(), qPrintable(sandbox->errorString()));
}

void SyncPlanTest::init() {
    QVERIFY(sandbox->reset());
}

void SyncPlanTest::settingsDialog_data() {
    QTest::addColumn<QString>("stored"); // minutes|download|upload, or "missing"
    QTest::addColumn<int>("shownMinutes");
    QTest::addColumn<bool>("shownDownload");
    QTest::addColumn<bool>("shownUpload");
    QTest::addColumn<QString>("typedMinutes"); // empty: left as shown; "clear": the box emptied
    QTest::addColumn<QString>("boxesSetTo");   // download|upload, clicked where they differ
    QTest::addColumn<QString>("closeWith");    // ok, cancel, esc; refused: ok warns, the dialog stays
    QTest::addColumn<QString>("storedAfter");

    // clang-format off
    //                                                    stored    shown min, boxes   typed  set to  close   stored after
    QTest::newRow("typed minutes, one step")             << "10|1|1" << 10 << true  << true  << "25" << "0|1" << "ok"     << "25|0|1";
    QTest::newRow("both steps cleared is allowed")       << "10|1|1" << 10 << true  << true  << ""   << "0|0" << "ok"     << "10|0|0";
    QTest::newRow("stored below the range shows 5")      << "3|0|1"  << 5  << false << true  << ""   << "1|0" << "ok"     << "5|1|0";
    QTest::newRow("value other than 1 clears its box")   << "40|2|1" << 40 << false << true  << ""   << "0|1" << "ok"     << "40|0|1";
    QTest::newRow("cancel keeps the store")              << "30|0|1" << 30 << false << true  << "45" << "1|1" << "cancel" << "30|0|1";
    QTest::newRow("escape keeps the store")              << "30|0|1" << 30 << false << true  << "45" << "1|1" << "esc"    << "30|0|1";
    QTest::newRow("rows missing from an older database") << "missing" << 10 << false << false << ""  << "1|1" << "ok"     << "10|1|1";
    QTest::newRow("typed below the range is refused")    << "30|1|1" << 30 << true  << true  << "3"  << "1|1" << "refused" << "30|1|1";
    QTest::newRow("typed negative is refused")           << "30|1|1" << 30 << true  << true  << "-3" << "1|1" << "refused" << "30|1|1";
    QTest::newRow("emptied box is refused")              << "30|1|1" << 30 << true  << true  << "clear" << "0|1" << "refused" << "30|1|1";
    // clang-format on
}

void SyncPlanTest::settingsDialog() {
    QFETCH(QString, stored);
    QFETCH(int, shownMinutes);
    QFETCH(bool, shownDownload);
    QFETCH(bool, shownUpload);
    QFETCH(QString, typedMinutes);
    QFETCH(QString, boxesSetTo);
    QFETCH(QString, closeWith);
    QFETCH(QString, storedAfter);
    PlanProgram p;
    QVERIFY(p.startWith(*sandbox));
    if (stored == "missing") {
        runSql(appDb(), "delete from _Parameter where NM in (100,101,102)");
    } else {
        const QStringList parts = stored.split(u'|');
        SetParameter(Parameter::SyncInterval, parts[0]);
        SetParameter(Parameter::SyncDownloadStep, parts[1]);
        SetParameter(Parameter::SyncUploadStep, parts[2]);
    }
    if (closeWith == "ok")
        p.dialogs.expect("提示", DialogIcon::Information, kSettingsDone);
    if (closeWith == "refused")
        p.dialogs.expect("提示", DialogIcon::Warning,
                         QStringLiteral("设置失败,同步间隔必须是5-100之间的分钟数."));

    bool shown = false;
    whenDialogShows([&](SyncPlanSettingsDialog* dialog) {
        shown = true;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("设置同步计划"));
        QCOMPARE(dialog->minutesBox->value(), shownMinutes);
        QCOMPARE(dialog->downloadStepBox->isChecked(), shownDownload);
        QCOMPARE(dialog->uploadStepBox->isChecked(), shownUpload);
        const QStringList boxes = boxesSetTo.split(u'|');
        if (dialog->downloadStepBox->isChecked() != (boxes[0] == "1"))
            dialog->downloadStepBox->click();
        if (dialog->uploadStepBox->isChecked() != (boxes[1] == "1"))
            dialog->uploadStepBox->click();
        auto* edit = dialog->minutesBox->findChild<QLineEdit*>();
        if (typedMinutes == "clear") {
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QCOMPARE(edit->text(), QString());
        } else if (!typedMinutes.isEmpty()) {
            edit->selectAll();
            QTest::keyClicks(edit, typedMinutes);
        }
        if (closeWith == "refused") {
            dialog->okButton->click();
            QVERIFY(dialog->isVisible());
            return;
        }
        if (closeWith == "ok")
            dialog->okButton->click();
        else if (closeWith == "cancel")
            dialog->cancelButton->click();
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        // The box shows what was stored, never a number that was not.
        if (closeWith == "ok")
            QCOMPARE(edit->text(), storedAfter.section(u'|', 0, 0));
    });
    part<QPushButton>(p.window, "syncPlanSettingsButton")->click();
    QVERIFY(shown);
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(storedSettings(), storedAfter);
}

void SyncPlanTest::settingsDialogKeptAndRefusedWhileBusy() {
    PlanProgram p;
    QVERIFY(p.startWith(*sandbox));
    startedApp().operations().showPanel(OperationState::SourcePanel, QStringLiteral("正在处理中..."));
    whenDialogShows([](SyncPlanSettingsDialog*) {});
    menuAction(p.window, Command::SyncPlanSettings)->trigger();
    QTest::qWait(20);
    QCOMPARE(p.planner->settingsDialog(), nullptr);
    startedApp().operations().hidePanel(OperationState::SourcePanel);

    SyncPlanSettingsDialog* first = nullptr;
    whenDialogShows([&](SyncPlanSettingsDialog* dialog) {
        first = dialog;
        // Fixed size, over the middle of the main window.
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        const QPoint offset = dialog->frameGeometry().center() - p.window->frameGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    });
    menuAction(p.window, Command::SyncPlanSettings)->trigger();
    QVERIFY(first);
    SyncPlanSettingsDialog* second = nullptr;
    whenDialogShows([&](SyncPlanSettingsDialog* dialog) { second = dialog; });
    part<QPushButton>(p.window, "syncPlanSettingsButton")->click();
    QCOMPARE(second, first);
}

void SyncPlanTest::startChecks_data() {
    QTest::addColumn<QString>("settings"); // minutes|download|upload
    QTest::addColumn<QString>("links");    // none, source, target, unchecked, empty-id
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<bool>("targetRows");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("warning"); // empty: the question comes, answered No

    // clang-format off
    //                                                 settings    links        login    target   busy     warning
    QTest::newRow("no step chosen comes first")     << "10|0|0" << "none"      << false << false << false << kNoSyncStepWarning;
    QTest::newRow("no checked link")                << "10|1|1" << "none"      << true  << true  << false << kNoSyncSourceWarning;
    QTest::newRow("only an unchecked link")         << "10|1|0" << "unchecked" << true  << true  << false << kNoSyncSourceWarning;
    QTest::newRow("only a link without id")         << "10|1|0" << "empty-id"  << true  << true  << false << kNoSyncSourceWarning;
    QTest::newRow("upload only still needs a link") << "10|0|1" << "none"      << true  << true  << false << kNoSyncSourceWarning;
    QTest::newRow("upload needs a login")           << "10|1|1" << "source"    << false << true  << false << kSyncNeedsLoginWarning;
    QTest::newRow("upload needs target rows")       << "10|0|1" << "source"    << true  << false << false << kSyncNeedsTargetRowsWarning;
    QTest::newRow("download only needs neither")    << "10|1|0" << "source"    << false << false << false << "";
    QTest::newRow("a checked target link counts")   << "10|1|0" << "target"    << false << false << false << "";
    QTest::newRow("everything in place")            << "10|1|1" << "source"    << true  << true  << false << "";
    QTest::newRow("busy panel: nothing at all")     << "10|0|0" << "none"      << false << false << true  << "";
    // clang-format on
}

void SyncPlanTest::startChecks() {
    QFETCH(QString, settings);
    QFETCH(QString, links);
    QFETCH(bool, loggedIn);
    QFETCH(bool, targetRows);
    QFETCH(bool, busy);
    QFETCH(QString, warning);
    PlanProgram p;
    QVERIFY(p.startWith(*sandbox));
    const QStringList parts = settings.split(u'|');
    setPlanSettings(parts[0], parts[1] == "1", parts[2] == "1");
    if (links == "source")
        addLink({0, supplierId(0), "", "", "onsale", "", true});
    else if (links == "target")
        addLink({1, sellerId(0), "", "", "onsale", "", true});
    else if (links == "unchecked")
        addLink({0, supplierId(0), "", "", "onsale", "", false});
    else if (links == "empty-id")
        addLink({0, "", "", "", "onsale", "", true});
    if (loggedIn)
        p.allowUpload();
    if (targetRows)
        addTargetRow();
    if (busy)
        startedApp().operations().showPanel(OperationState::TargetPanel, QStringLiteral("正在处理中..."));
    else if (!warning.isEmpty())
        p.dialogs.expect("提示", DialogIcon::Warning, warning);
    else
        p.dialogs.expect("提示", DialogIcon::Question, kSyncPlanQuestion, DialogAnswer::No);

    menuAction(p.window, Command::RunSyncPlan)->trigger();
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(p.plan().state(), SyncPlan::State::Idle);
    QVERIFY(p.window->isVisible());
    QVERIFY(!p.window->isMinimized());
    QVERIFY(!p.window->findChild<QSystemTrayIcon*>()->isVisible());
    QVERIFY(!part<QPushButton>(p.window, "syncPlanStop")->isVisible());
}

// Three cycles of a plan that only downloads: each brings the supplier's stock of that moment
// into TB_Source, says nothing, uploads nothing, and waits again.
void SyncPlanTest::downloadOnlyPlanFollowsTheSupplier() {
    PlanProgram p;
    QVERIFY(p.startWith(*sandbox));
    setPlanSettings("3", true, false);
    addLinks(0, {supplierId(0), supplierId(1)});
    viewButton(p.window, 0)->click();
    QSignalSpy downloads(p.controller->sourceDownload(), &ItemDownload::finished);

    p.startPlan();
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(p.plan().state(), SyncPlan::State::Waiting);
    QCOMPARE(p.plan().intervalMinutes(), 5);
    QVERIFY(viewButton(p.window, 1)->isChecked());
    const QString waiting = QStringLiteral("同步计划状态:等待中...(间隔:5分钟)-") + kSeller;
    QCOMPARE(p.plan().hint(), waiting);

    for (int cycle = 1; cycle <= 3; ++cycle) {
        const int supplierStock = 10 * cycle + 1;
        QVERIFY(sandbox->updateItem(QJsonObject{
            {"num_iid", kSupplierItem},
            {"skus", QJsonArray{QJsonObject{{"sku_id", kSupplierSku}, {"quantity", supplierStock}}}}}));
        QVERIFY(downloads.wait(10000));
        QCOMPARE(downloads.last().first().toBool(), true);
        QTRY_COMPARE(p.plan().state(), SyncPlan::State::Waiting);
        QCOMPARE(count("select num from TB_Source where sku_id=?", {kSupplierSku}), supplierStock);
        QCOMPARE(p.plan().hint(), waiting + QStringLiteral("\r\n完成下载:") + kRunTimeText);
    }
    // No completion message, no question, no upload.
    QCOMPARE(p.dialogs.problems(), QString());
    for (const QJsonValue& call : sandbox->calls())
        QCOMPARE(call.toObject()["method"].toString(), QStringLiteral("taobao.items.list.get"));
    QCOMPARE(requestedBatches(*sandbox).size(), 3);
    part<QAction>(p.window, "trayCancelPlan")->trigger();
}

void SyncPlanTest::stopDuringCountdown_data() {
    QTest::addColumn<bool>("fromStatusBar");
    QTest::newRow("tray menu entry") << false;
    QTest::newRow("status bar button") << true;
}

// Offscreen there is no notification area: the window is minimized, not hidden, and its status
// bar shows the plan's state and the stop command until the plan stops.
void SyncPlanTest::stopDuringCountdown() {
    QFETCH(bool, fromStatusBar);
    PlanProgram p;
    QVERIFY(p.startWith(*sandbox));
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    Timings::current().syncTickMs = 20; // 6 s for the interval: the stop comes well before
    setPlanSettings("5", true, false);
    addLinks(0, {supplierId(0)});

    p.startPlan();
    QCOMPARE(p.plan().state(), SyncPlan::State::Waiting);
    QVERIFY(p.window->isVisible());
    QVERIFY(p.window->isMinimized());
    QVERIFY(!p.window->findChild<QSystemTrayIcon*>()->isVisible());
    QVERIFY(part<QPushButton>(p.window, "syncPlanStop")->isVisible());
    QCOMPARE(part<QPushButton>(p.window, "syncPlanStop")->text(), QStringLiteral("取消执行同步计划"));
    QVERIFY(part<QLabel>(p.window, "syncPlanState")->isVisible());
    QCOMPARE(part<QLabel>(p.window, "syncPlanState")->text(),
             QStringLiteral("同步计划状态:等待中...(间隔:5分钟)-") + kSeller);
    QTRY_VERIFY(p.plan().secondsWaited() >= 3);

    if (fromStatusBar)
        part<QPushButton>(p.window, "syncPlanStop")->click();
    else
        part<QAction>(p.window, "trayCancelPlan")->trigger();
    QCOMPARE(p.plan().state(), SyncPlan::State::Idle);
    QCOMPARE(p.plan().secondsWaited(), 0);
    QVERIFY(p.window->isVisible());
    QVERIFY(!p.window->isMinimized());
    QVERIFY(!p.window->findChild<QSystemTrayIcon*>()->isVisible());
    QVERIFY(!part<QPushButton>(p.window, "syncPlanStop")->isVisible());
    QVERIFY(!part<QLabel>(p.window, "syncPlanState")->isVisible());
    QTest::qWait(200);
    QCOMPARE(sandbox->calls().size(), 0);
    QCOMPARE(p.dialogs.problems(), QString());
}

void SyncPlanTest::failedStepHaltsThePlan_data() {
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("alert"); // the kind of the one alert raised
    QTest::newRow("platform error box") << "error" << "download";
    QTest::newRow("no checked link of the source list") << "target links only" << "halted";
    QTest::newRow("upload error box") << "upload error" << "halted";
}

// A step that ends with its error box leaves the plan halted: the state stays visible, no countdown
// runs and nothing more is requested until the plan is stopped.
void SyncPlanTest::failedStepHaltsThePlan() {
    QFETCH(QString, cause);
    QFETCH(QString, alert);
    PlanProgram p;
    QVERIFY(p.startWith(*sandbox));
    setPlanSettings("5", true, cause == "upload error");
    if (cause == "error") {
        addLinks(0, {supplierId(0)});
        QVERIFY(sandbox->injectFault("taobao.items.list.get", "error", 1));
    } else if (cause == "upload error") {
        QVERIFY(prepareShops(p));
        QVERIFY(sandbox->injectFault("taobao.item.quantity.update", "error", 1));
    } else {
        addLinks(1, {sellerId(0)});
    }
    p.startPlan();
    if (cause == "error")
        p.dialogs.expectPrefix("提示", DialogIcon::Error, kDownloadFailureText);
    else if (cause == "upload error")
        p.dialogs.expectPrefix("提示", DialogIcon::Error, kStockUploadFailureText);
    else
        p.dialogs.expect("提示", DialogIcon::Warning, kNoOwnSourceLinks);
    QTRY_COMPARE(p.plan().state(), SyncPlan::State::Halted);
    QCOMPARE(p.dialogs.problems(), QString());
    // A halted plan waits for the seller: told once, as what halted it.
    QCOMPARE(scalarSql(appDb(), "select group_concat(Kind) from TB_Alert").toString(), alert);
    // No tray icon here: the window comes back and its status bar names the button, not an icon.
    QVERIFY(!p.window->isMinimized());
    QCOMPARE(part<QLabel>(p.window, "syncPlanState")->text(),
             QStringLiteral("同步计划状态:出错已暂停(%1)  请点击\"取消执行同步计划\"后处理错误.").arg(kSeller));
    QVERIFY(!p.plan().isCounting());
    QVERIFY(!p.planner->trayAnimation().isRunning());
    QVERIFY(part<QPushButton>(p.window, "syncPlanStop")->isVisible());
    const int calls = int(sandbox->calls().size());
    QTest::qWait(1000); // three intervals and more
    QCOMPARE(int(sandbox->calls().size()), calls);
    QCOMPARE(p.plan().state(), SyncPlan::State::Halted);

    part<QPushButton>(p.window, "syncPlanStop")->click();
    QCOMPARE(p.plan().state(), SyncPlan::State::Idle);
    QVERIFY(!p.window->isMinimized());
}

// Another operation shows its busy panel when the interval is over: the plan looks again every
// tick and runs the step as soon as the panel is gone.
void SyncPlanTest::busyWindowAtIntervalEndRetriesNextTick() {
    PlanProgram p;
    QVERIFY(p.startWith(*sandbox));
    setPlanSettings("5", true, false);
    addLinks(0, {supplierId(0)});
    QSignalSpy downloads(p.controller->sourceDownload(), &ItemDownload::finished);
    p.startPlan();
    startedApp().operations().showPanel(OperationState::TargetPanel, QStringLiteral("正在处理中..."));
    QTRY_COMPARE(p.plan().secondsWaited(), 300);
    QTest::qWait(100);
    QCOMPARE(p.plan().state(), SyncPlan::State::Waiting);
    QCOMPARE(sandbox->calls().size(), 0);

    startedApp().operations().hidePanel(OperationState::TargetPanel);
    QVERIFY(downloads.wait(10000));
    QCOMPARE(downloads.first().first().toBool(), true);
    QTRY_COMPARE(p.plan().state(), SyncPlan::State::Waiting);
    QCOMPARE(p.dialogs.problems(), QString());
    part<QAction>(p.window, "trayCancelPlan")->trigger();
}

// Stopped while its download waits for an answer, the plan lets the download finish; it then ends
// as one started by hand, with its completion message, and nothing follows it.
void SyncPlanTest::stopWhileDownloadRunsEndsItInteractively() {
    PlanProgram p;
    QVERIFY(p.startWith(*sandbox));
    setPlanSettings("5", true, true);
    p.allowUpload();
    addTargetRow();
    addLinks(0, {supplierId(0)});
    QVERIFY(sandbox->injectFault("taobao.items.list.get", "stall", 1, {{"ms", 400}, {"then", "answer"}}));
    QSignalSpy downloads(p.controller->sourceDownload(), &ItemDownload::finished);
    p.startPlan();
    QTRY_COMPARE(p.plan().state(), SyncPlan::State::Downloading);
    QVERIFY(p.planner->trayAnimation().isRunning());

    p.dialogs.expect("提示", DialogIcon::Information, kSourceDone);
    part<QAction>(p.window, "trayCancelPlan")->trigger();
    QCOMPARE(p.plan().state(), SyncPlan::State::Idle);
    QVERIFY(!p.planner->trayAnimation().isRunning());
    QVERIFY(downloads.wait(10000));
    QCOMPARE(downloads.first().first().toBool(), true);
    QTest::qWait(100);
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(p.plan().state(), SyncPlan::State::Idle);
    for (const QJsonValue& call : sandbox->calls())
        QCOMPARE(call.toObject()["method"].toString(), QStringLiteral("taobao.items.list.get"));
}

// Both steps, three cycles: the supplier's stock changes between cycles, and after each cycle the
// seller's shop holds it, without a question or a message on the way.
void SyncPlanTest::shopStockFollowsTheSupplierEveryCycle() {
    PlanProgram p;
    QVERIFY(p.startWith(*sandbox));
    QVERIFY(prepareShops(p));
    setPlanSettings("5", true, true);
    StockUpload* upload = startedApp().uploads().stockUpload();
    QSignalSpy uploads(upload, &StockUpload::finished);
    QSignalSpy hints(&p.plan(), &SyncPlan::hintChanged);

    p.startPlan();
    for (int cycle = 1; cycle <= 3; ++cycle) {
        const int stock = 40 + cycle;
        QVERIFY(setSupplierStock(*sandbox, stock));
        QVERIFY(uploads.wait(20000));
        QCOMPARE(uploads.last().first().toBool(), true);
        QTRY_COMPARE(p.plan().state(), SyncPlan::State::Waiting);
        QCOMPARE(supplierStock(*sandbox, sellerId(0), kSellerSku), stock);
        QCOMPARE(p.plan().hint(), QStringLiteral("同步计划状态:等待中...(间隔:5分钟)-") + kSeller +
                                      QStringLiteral("\r\n完成下载:") + kRunTimeText +
                                      QStringLiteral("\r\n完成上传:") + kRunTimeText);
    }
    QCOMPARE(p.dialogs.problems(), QString());
    // Every SKU of the item that differed was pushed in the first cycle; later cycles push only the
    // one that changed.
    int sentForTheSku = 0;
    for (const QJsonValue& call : sandbox->calls()) {
        const QJsonObject params = call["params"].toObject();
        if (call["method"].toString() == QLatin1String("taobao.item.quantity.update") &&
            params["sku_id"].toString() == kSellerSku)
            ++sentForTheSku;
    }
    QCOMPARE(sentForTheSku, 3);
    QVERIFY(hints.contains(QVariantList{QStringLiteral("同步计划状态:(") + kSeller +
                                        QStringLiteral(")\r\n完成下载:") + kRunTimeText +
                                        QStringLiteral("\r\n正在上传...")}));
    part<QAction>(p.window, "trayCancelPlan")->trigger();
}

// A plan that only uploads pushes the rows checked in the list; the next cycle finds none checked
// and says when it looked.
void SyncPlanTest::uploadOnlyPlanPushesCheckedRows() {
    PlanProgram p;
    QVERIFY(p.startWith(*sandbox));
    QVERIFY(prepareShops(p));
    QVERIFY(setSupplierStock(*sandbox, 7));
    p.dialogs.expect("提示", DialogIcon::Information, kSourceDone);
    QCOMPARE(p.runSource(), std::optional<bool>(true));
    setPlanSettings("5", false, true);
    StockUpload* upload = startedApp().uploads().stockUpload();
    QSignalSpy uploads(upload, &StockUpload::finished);
    QSignalSpy nothing(upload, &StockUpload::nothingToUpload);

    // The preview of the first push comes before the plan starts; "取消" starts nothing. It names
    // the calls the first cycle then makes.
    const QString preview = QStringLiteral("将调用 12 次接口,涉及 1 个宝贝,其中 1 个SKU的库存将变为 0.");
    sandbox->clearCalls();
    p.startPlan(false);
    QCOMPARE(p.previewShown, preview);
    QCOMPARE(p.plan().state(), SyncPlan::State::Idle);
    QVERIFY(p.window->isVisible());
    QCOMPARE(sandbox->calls().size(), 0);
    p.startPlan();
    QCOMPARE(p.previewShown, preview);
    QVERIFY(uploads.wait(20000));
    int pushed = 0;
    for (const QJsonValue& call : sandbox->calls())
        pushed += call["method"].toString() == QLatin1String("taobao.item.quantity.update");
    QCOMPARE(pushed, 12);
    QCOMPARE(uploads.first().first().toBool(), true);
    QTRY_COMPARE(p.plan().state(), SyncPlan::State::Waiting);
    QCOMPARE(supplierStock(*sandbox, sellerId(0), kSellerSku), 7);
    const QString waiting = QStringLiteral("同步计划状态:等待中...(间隔:5分钟)-") + kSeller;
    QCOMPARE(p.plan().hint(), waiting + QStringLiteral("\r\n完成上传:") + kRunTimeText);

    const QDateTime later = kRunTime.addSecs(3600);
    Clock::setFixed(later);
    const int callsBefore = int(sandbox->calls().size());
    QVERIFY(nothing.wait(10000));
    QTRY_COMPARE(p.plan().state(), SyncPlan::State::Waiting);
    QCOMPARE(int(sandbox->calls().size()), callsBefore);
    QCOMPARE(p.plan().hint(), waiting + QStringLiteral("\r\n完成下载:") + kRunTimeText +
                                  QStringLiteral("\r\n完成上传:") + Clock::storedTimeText(later));
    QVERIFY(p.plan().isCounting());
    QCOMPARE(p.dialogs.problems(), QString());
    part<QAction>(p.window, "trayCancelPlan")->trigger();
}

// With a ×0.5 formula, the seller picks "仅显不在商品库存列表宝贝" while the plan waits: there the
// source quantity is the shop's own quantity through the formula, which would halve the shop's
// stock every cycle. The plan goes on with the stock-difference view of its start; the seller's
// view is shown once the plan stops.
void SyncPlanTest::runningPlanKeepsItsOwnView() {
    PlanProgram p;
    QVERIFY(p.startWith(*sandbox));
    QVERIFY(prepareShops(p));
    setPlanSettings("5", true, true);
    ComparisonOptions& options = startedApp().comparisonOptions();
    options.quantity = {true, 0.5, 0, QuantityRounding::Round};
    QVERIFY(setSupplierStock(*sandbox, 60));
    QSignalSpy states(&p.plan(), &SyncPlan::stateChanged);
    // A cycle ends when the plan waits again after its upload step, whether it pushed or not.
    const auto cycleEnds = [&states] {
        const qsizetype from = states.size();
        return QTest::qWaitFor(
            [&] {
                bool uploading = false;
                for (qsizetype i = from; i < states.size(); ++i) {
                    const auto state = states[i].first().value<SyncPlan::State>();
                    uploading |= state == SyncPlan::State::Uploading;
                    if (uploading && state == SyncPlan::State::Waiting)
                        return true;
                }
                return false;
            },
            20000);
    };

    p.startPlan();
    viewButton(p.window, int(ViewMode::AbsentFromStock))->click();
    // The stock-update mode cannot change under the plan: no question, the box shows full again.
    QComboBox* stockMode = part<QComboBox>(p.window, "stockModeBox");
    stockMode->setCurrentIndex(1);
    emit stockMode->activated(1);
    QCOMPARE(stockMode->currentIndex(), 0);
    QCOMPARE(options.stockMode(), StockMode::Full);
    for (int cycle = 1; cycle <= 2; ++cycle) {
        QVERIFY(cycleEnds());
        QCOMPARE(supplierStock(*sandbox, sellerId(0), kSellerSku), 30);
    }
    // The formula edited meanwhile waits as well.
    options.quantity.multiplier = 2.0;
    QVERIFY(cycleEnds());
    QCOMPARE(supplierStock(*sandbox, sellerId(0), kSellerSku), 30);
    QCOMPARE(p.dialogs.problems(), QString());

    part<QAction>(p.window, "trayCancelPlan")->trigger();
    QCOMPARE(options.view.mode, ViewMode::AbsentFromStock);
    ComparisonModel& list = startedApp().comparisonPage().model();
    bool found = false;
    for (int r = 0; r < list.rowCount(); ++r) {
        if (list.text(r, ComparisonRow::SkuId) != kSellerSku)
            continue;
        found = true;
        // The shop's own 30 through the seller's formula.
        QCOMPARE(list.text(r, ComparisonRow::SourceQuantity), QStringLiteral("60"));
    }
    QVERIFY(found);
}

// The supplier's stock changes more SKUs than the mass-change limit allows: the plan's first
// cycle halts, and the alert — kept, counted on the menu entry — reaches the signed 飞书 robot with
// the figures.
void SyncPlanTest::guardHaltIsAnAlertThatReachesTheRobot() {
    PlanProgram p;
    QVERIFY(p.startWith(*sandbox));
    QVERIFY(prepareShops(p));
    setPlanSettings("5", true, true);
    QVERIFY(sandbox->setRobot({{"kind", "feishu"}, {"token", "shop-group"}, {"secret", "fs-secret"}}));
    AlertSettings settings = ReadAlertSettings(appDb());
    settings.robot(RobotKind::Feishu) = {RobotKind::Feishu, true, sandbox->robotAddress("feishu", "shop-group"),
                                         QStringLiteral("fs-secret")};
    QCOMPARE(WriteAlertSettings(appDb(), settings), QString());
    AppSettings::override(Setting::GuardChangePercent, QStringLiteral("10"));
    const auto restore = qScopeGuard([] {
        AppSettings::override(Setting::GuardChangePercent, AppSettings::defaultValue(Setting::GuardChangePercent));
    });
    QSignalSpy raised(&startedApp().alerts().center(), &AlertCenter::raised);
    p.startPlan();
    p.dialogs.expectPrefix("提示", DialogIcon::Error, kMassChangeHalt);
    QTRY_COMPARE_WITH_TIMEOUT(p.plan().state(), SyncPlan::State::Halted, 20000);
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(raised.size(), 1);
    const Alert alert = raised.first().first().value<Alert>();
    QCOMPARE(alert.draft.kind, AlertKind::GuardHalted);
    QCOMPARE(alert.draft.account, kSeller);
    QVERIFY2(alert.draft.details.contains(QStringLiteral("超过 10% 的限制")), qPrintable(alert.draft.details));
    QTRY_COMPARE(part<QAction>(p.window, "alertListEntry")->text(), AlertDesk::listEntryText(1));
    QString received;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const QJsonValue& message : sandbox->robotMessagesTaken())
                received = message["text"].toString();
            return !received.isEmpty();
        }(),
        15000);
    QVERIFY2(received.contains(QStringLiteral("大量变更检查阻止了上传")) && received.contains(QStringLiteral("超过 10% 的限制")),
             qPrintable(received));
    part<QAction>(p.window, "trayCancelPlan")->trigger();
}

QTEST_MAIN(SyncPlanTest)
#include "tst_syncplan.moc"
