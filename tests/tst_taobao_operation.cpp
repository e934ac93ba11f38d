// The long-operation state: busy guard, cancel, the retry countdown and the progress percent.
#include "common/Clock.h"
#include "common/OperationState.h"
#include "common/Timings.h"

#include <QTest>

namespace {
// Records what the window would see, in order.
struct PanelLog {
    QStringList events;
    int restarts = 0;
    int ends = 0;

    // The lambdas hold this, so the log must stay where it is while the state can still emit.
    // Attach before the operation of interest, because signals sent earlier are not recorded.
    void attach(OperationState& state, int flow) {
        QObject::connect(&state, &OperationState::retryLabelChanged,
                         [this](int panel, const QString& text, bool on) {
                             // Passing both strings to one arg() call fills them in a single pass,
                             // so a percent sign in the text is not taken for a place marker.
                             // Panel 2 with "重试 = 0" and on false gives "label 2 重试 = 0 hidden".
                             events << QStringLiteral("label %1 %2%3")
                                           .arg(panel)
                                           .arg(text, on ? QString() : QStringLiteral(" hidden"));
                         });
        QObject::connect(&state, &OperationState::panelShown, [this](int panel, const QString& caption) {
            events << QStringLiteral("show %1 %2").arg(panel).arg(caption);
        });
        QObject::connect(&state, &OperationState::panelHidden,
                         [this](int panel) { events << QStringLiteral("hide %1").arg(panel); });
        state.setFlowResume(flow, {[this] { ++restarts; }, [this] { ++ends; }});
    }
};
} // namespace

class TopOperationTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row. The countdown tests wait with QTRY macros, which
    // give up after five seconds by default, so ten steps have to fit into that time.
    void init() { Timings::shrink(1000); }
    // Runs after a failed test too, so a fixed clock does not leak into the next one.
    void cleanup() {
        Timings::reset();
        Clock::setFixed(std::nullopt);
    }

    void beginOperationResetsStateAndGuardsOtherCommands();
    void countdownShowsLabelThenResumesFlow_data();
    void countdownShowsLabelThenResumesFlow();
    void cancelDuringCountdownEndsWithoutResuming();
    void progressPercent_data();
    void progressPercent();
};

void TopOperationTest::beginOperationResetsStateAndGuardsOtherCommands() {
    // A fixed time makes runStartTime() predictable, and the one-digit parts check the padding
    // with zeros.
    Clock::setFixed(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
    OperationState state;
    // A retry made by a completed countdown, then a cancel that no flow took.
    state.scheduleRetry(OperationState::SourceDownloadFlow, QString());
    QTRY_COMPARE(state.retryCount(), 1);
    // Leaves a pending cancel and a retry count of 1, so that beginOperation() below has something
    // to clear.
    state.requestCancel(OperationState::SourcePanel);
    QVERIFY(!state.isBusy());
    const CancelToken first =
        state.beginOperation(OperationState::SourcePanel, QStringLiteral("正在下载源宝贝库存数据...(0%)"));
    QVERIFY(!state.cancelRequested());
    QCOMPARE(state.retryCount(), 0);
    QCOMPARE(state.runStartTime(), QStringLiteral("2024/01/02 03:04:05"));
    QVERIFY(state.isBusy());
    QVERIFY(state.isPanelVisible(OperationState::SourcePanel));
    QVERIFY(!state.isPanelVisible(OperationState::TargetPanel));

    state.requestCancel(OperationState::SourcePanel);
    QVERIFY(state.cancelRequested());
    QVERIFY(!state.isBusy());
    QVERIFY(first.cancelled());
    // A new operation begun before the flow's next step: the cancel still stops the first one and
    // never the new one.
    const CancelToken second = state.beginOperation(OperationState::TargetPanel, QStringLiteral("读取数据中..."));
    QVERIFY(!state.cancelRequested());
    QVERIFY(first.cancelled());
    QVERIFY(!second.cancelled());
    // The first one stopping at its cancel does not clear a cancel of the second.
    state.requestCancel(OperationState::TargetPanel);
    state.cancelHonoured(first);
    QVERIFY(state.cancelRequested());
    // The same call with the current token does clear the flag, which shows that the token
    // decides.
    state.cancelHonoured(second);
    QVERIFY(!state.cancelRequested());
}

void TopOperationTest::countdownShowsLabelThenResumesFlow_data() {
    QTest::addColumn<int>("flow");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("panel");
    // The enum values are cast because a row value must have exactly the type of its column.
    QTest::newRow("platform error, target download")
        << int(OperationState::TargetDownloadFlow) << QStringLiteral("淘宝错误") << 2;
    QTest::newRow("transport failure, source download") << int(OperationState::SourceDownloadFlow) << "" << 1;
    QTest::newRow("stock upload") << int(OperationState::StockUploadFlow) << "" << 2;
}

void TopOperationTest::countdownShowsLabelThenResumesFlow() {
    QFETCH(int, flow);
    QFETCH(QString, prefix);
    QFETCH(int, panel);
    OperationState state;
    PanelLog log;
    log.attach(state, flow);
    state.beginOperation(panel, QStringLiteral("caption"));
    // Drops what beginOperation() emitted, so the list holds the countdown's events alone.
    log.events.clear();

    state.scheduleRetry(flow, prefix);
    QCOMPARE(state.retryFlow(), flow);
    QCOMPARE(state.retryCaptionPrefix(), prefix);
    QTRY_COMPARE(log.restarts, 1);

    QStringList expected;
    // The label counts 10 down to 1 while visible. With the first row's data the list begins
    // "label 2 淘宝错误重试 = 10".
    for (int n = 10; n >= 1; --n)
        expected << QStringLiteral("label %1 %2重试 = %3").arg(panel).arg(prefix).arg(n);
    // Step 0 hides the label, and then the panel returns with the caption given to
    // beginOperation().
    expected << QStringLiteral("label %1 %2重试 = 0 hidden").arg(panel).arg(prefix)
             << QStringLiteral("show %1 caption").arg(panel);
    // Comparing whole lists also catches a repeated, missing or misplaced step.
    QCOMPARE(log.events, expected);
    QCOMPARE(state.retryCount(), 1);
    QCOMPARE(log.ends, 0);
    QVERIFY(!state.isCountingDown());
}

void TopOperationTest::cancelDuringCountdownEndsWithoutResuming() {
    OperationState state;
    PanelLog log;
    log.attach(state, OperationState::StockUploadFlow);
    state.beginOperation(OperationState::TargetPanel, QStringLiteral("caption"));
    state.scheduleRetry(OperationState::StockUploadFlow, QStringLiteral("淘宝错误"));
    // The label starts at 10, so a value below 8 puts the cancel in the middle of the countdown.
    QTRY_VERIFY(state.countdownValue() < 8);
    state.requestCancel(OperationState::TargetPanel);
    QVERIFY(state.isCountingDown()); // the countdown runs to its end
    QTRY_COMPARE(log.ends, 1);
    QCOMPARE(log.restarts, 0);
    // The end callback only counts and never calls cancelHonoured(), so the state itself must
    // clear the cancel.
    QVERIFY(!state.cancelRequested());
    QCOMPARE(state.retryCount(), 0);
    QVERIFY(!state.isBusy());
    // Looks at the events from the first hiding of panel 2 onward. Without such an event indexOf()
    // gives -1 and mid() returns the whole list, with any earlier "show" in it.
    for (const QString& event : log.events.mid(log.events.indexOf(QStringLiteral("hide 2"))))
        QVERIFY2(!event.startsWith(QStringLiteral("show")), qPrintable(event));
}

// Exact halves go to the even neighbour: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and gives 38.
void TopOperationTest::progressPercent_data() {
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("percent");
    QTest::newRow("start") << 0 << 1 << 0;
    QTest::newRow("all") << 1 << 1 << 100;
    QTest::newRow("third") << 1 << 3 << 33;
    QTest::newRow("two thirds") << 2 << 3 << 67;
    QTest::newRow("half down to even") << 1 << 8 << 12;  // 12.5
    QTest::newRow("half up to even") << 3 << 8 << 38;    // 37.5
    QTest::newRow("half of a percent") << 1 << 200 << 0; // 0.5
    QTest::newRow("one and a half") << 3 << 200 << 2;    // 1.5
    // A total of zero must give 0 and not divide.
    QTest::newRow("nothing to do") << 0 << 0 << 0;
}

void TopOperationTest::progressPercent() {
    QFETCH(int, done);
    QFETCH(int, total);
    QFETCH(int, percent);
    QCOMPARE(ProgressPercent(done, total), percent);
}

// The countdown needs an event loop but no window, so a core application is enough.
QTEST_GUILESS_MAIN(TopOperationTest)
#include "tst_taobao_operation.moc"
