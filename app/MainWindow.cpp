/*
 * Frames the program: it stacks the toolbars, source area, target pages and debug pane in one
 * column and lets the subsystems fill the places left for them. The constructor builds the menus
 * first, because the toolbars add to the same command lists and reuse the price menu. Busy panels
 * float over that column and follow the signals of OperationState, with their cancel clicks going
 * back to it. The first show event starts the delayed loading jobs, and an application-wide event
 * filter serves the debug key and the notice glyph.
 */
#include "app/MainWindow.h"

#include "common/AppInfo.h"
#include "common/DebugLog.h"
#include "common/Dialogs.h"
#include "common/OperationState.h"
#include "common/Timings.h"
#include "widgets/BusyPanel.h"
#include "widgets/Theme.h"

#include <QAction>
#include <QMenu>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
QString colourName(const QColor& c) {
    return c.name(QColor::HexRgb);
}
} // namespace

// `operations` must outlive the busy panels, whose cancel handlers keep a reference to it.
MainWindow::MainWindow(OperationState& operations) {
    setObjectName(QStringLiteral("mainWindow"));
    buildMenus();

    auto* central = new QWidget(this);
    // Opaque: the browser panels wait behind it, and toolbars and strips paint no background.
    central->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildSourceToolbar(central);
    layout->addWidget(sourceBar);
    // The source area's place until the source subsystem puts its area here.
    sourceArea = new QWidget(central);
    layout->addWidget(sourceArea);
    buildTargetToolbar(central);
    layout->addWidget(targetRow1);
    layout->addWidget(targetRow2);
    targetPages = new QTabWidget(central);
    targetPages->setObjectName(QStringLiteral("targetPages"));
    // Connected before any page is added, so the first page to arrive already sends
    // targetPageChanged. With no page left the signal carries null.
    connect(targetPages, &QTabWidget::currentChanged, this,
            [this](int index) { emit targetPageChanged(targetPages->widget(index)); });
    layout->addWidget(targetPages, 1);
    debugPane = new QPlainTextEdit(central);
    debugPane->setObjectName(QStringLiteral("debugPane"));
    debugPane->setLineWrapMode(QPlainTextEdit::NoWrap);
    debugPane->setReadOnly(true);
    // Blocks are lines, and an entry may take several; past this limit the oldest lines drop out
    // at the top.
    debugPane->setMaximumBlockCount(DebugLog::kMaxEntries * 4);
    debugPane->setPlainText(QStringLiteral("Debug"));
    debugPane->setFixedHeight(160);
    debugPane->hide();
    layout->addWidget(debugPane);
    setCentralWidget(central);
    buildStatusBar();

    tray = new QSystemTrayIcon(this);
    tray->setToolTip(QStringLiteral("正在执行同步计划"));
    // Shown only while a sync plan runs.
    tray->hide();

    // Both panels are children of the window and in no layout, so they can lie over the other
    // areas; placeBusyPanel positions them.
    sourcePanel = new BusyPanel(this, QSize(346, 78), QSize(261, 27));
    sourcePanel->setObjectName(QStringLiteral("sourceBusyPanel"));
    targetPanel = new BusyPanel(this, QSize(353, 75), QSize(290, 33));
    targetPanel->setObjectName(QStringLiteral("targetBusyPanel"));
    connectBusyPanels(operations);

    connect(&DebugLog::instance(), &DebugLog::appended, this, &MainWindow::appendDebug);
    // Index 0 is the menu entry that buildMenus added for Exit.
    connect(actions(Command::Exit).value(0), &QAction::triggered, this, &MainWindow::exitClicked);
    // Installed on the application, because the key must be seen whichever child widget has the
    // focus.
    qApp->installEventFilter(this);
    resize(1024, 662);
    setWindowTitle(kAppTitle);
    applyColours();
}

MainWindow::~MainWindow() {
    // Taken off first, so that events sent while the child widgets are destroyed no longer come to
    // this filter.
    qApp->removeEventFilter(this);
    DebugLog::instance().setEnabled(false);
}

void MainWindow::connectBusyPanels(OperationState& operations) {
    auto panelOf = [this](int panel) { return panel == OperationState::SourcePanel ? sourcePanel : targetPanel; };
    connect(&operations, &OperationState::panelShown, this,
            [this, panelOf](int panel, const QString& caption) {
                BusyPanel* busy = panelOf(panel);
                placeBusyPanel(busy);
                busy->setCaption(caption);
                busy->show();
                busy->raise();
                // Lets the panel paint before the operation goes on, which may not return to the
                // event loop for a while. User input is held back, so no click can start a second
                // command from inside this call.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
    connect(&operations, &OperationState::panelCaptionChanged, this,
            [panelOf](int panel, const QString& caption) { panelOf(panel)->setCaption(caption); });
    connect(&operations, &OperationState::panelHidden, this,
            [panelOf](int panel) { panelOf(panel)->hide(); });
    connect(&operations, &OperationState::retryLabelChanged, this,
            [panelOf](int panel, const QString& text, bool visible) {
                panelOf(panel)->setRetryText(text, visible);
            });
    connect(sourcePanel, &BusyPanel::cancelClicked, this, [this, &operations] {
        // The request comes first, so listeners of busyPanelCancelled find it already made.
        operations.requestCancel(OperationState::SourcePanel);
        emit busyPanelCancelled();
    });
    connect(targetPanel, &BusyPanel::cancelClicked, this, [this, &operations] {
        operations.requestCancel(OperationState::TargetPanel);
        emit busyPanelCancelled();
    });
}

void MainWindow::addCommand(Command command, QAction* action, const char* objectName) {
    action->setObjectName(QString::fromLatin1(objectName));
    commands[command].append(action);
}

QList<QAction*> MainWindow::actions(Command command) const {
    return commands.value(command);
}

QString MainWindow::commandText(Command command) const {
    const QList<QAction*> list = commands.value(command);
    // The toolbar button is added after the menu entry.
    return list.isEmpty() ? QString() : list.last()->text();
}

void MainWindow::setCommandEnabled(Command command, bool enabled) {
    for (QAction* action : commands.value(command))
        action->setEnabled(enabled);
}

void MainWindow::setCommandText(Command command, const QString& text) {
    for (QAction* action : commands.value(command))
        action->setText(text);
}

// The menu hangs in two places, so the button and the submenu entry change together; the commands
// inside keep their own state.
void MainWindow::setPriceToolsEnabled(bool enabled) {
    priceTools->setEnabled(enabled);
    priceMenu->menuAction()->setEnabled(enabled);
}

// Qt's isEnabled also counts disabled parents, so this is false while setControlsEnabled has the
// second target row disabled.
bool MainWindow::priceToolsEnabled() const {
    return priceTools->isEnabled();
}

void MainWindow::placeInToolbar(ToolbarSlot slot, QWidget* widget) {
    // The invisible mark stays where it is and the widget goes in before it, so several widgets
    // for one slot stand in the order of the calls. slotMark made the toolbar the mark's parent,
    // which is how the bar is found here.
    QAction* mark = slotMarks.value(slot);
    auto* bar = qobject_cast<QToolBar*>(mark->parent());
    bar->insertWidget(mark, widget);
}

void MainWindow::setSourceArea(QWidget* area) {
    // replaceWidget hands back the old layout item, which is the caller's to delete; the old
    // widget needs a delete of its own. `area` must therefore be a new widget, not the current
    // source area.
    delete centralWidget()->layout()->replaceWidget(sourceArea, area);
    delete sourceArea;
    sourceArea = area;
}

void MainWindow::setSourceListShown(bool shown) {
    sourceListShown = shown;
}

void MainWindow::addTargetPage(QWidget* page, const QString& title) {
    targetPages->addTab(page, title);
}

void MainWindow::setTargetPageTitle(QWidget* page, const QString& title, const QColor& colour) {
    const int index = targetPages->indexOf(page);
    targetPages->setTabText(index, title);
    // Without a valid colour the tab keeps the one it had.
    if (colour.isValid())
        targetPages->tabBar()->setTabTextColor(index, colour);
}

void MainWindow::setTargetPageEnabled(QWidget* page, bool enabled) {
    targetPages->setTabEnabled(targetPages->indexOf(page), enabled);
}

void MainWindow::showTargetPage(QWidget* page) {
    targetPages->setCurrentWidget(page);
}

QWidget* MainWindow::currentTargetPage() const {
    return targetPages->currentWidget();
}

void MainWindow::addStatusWidget(QWidget* widget) {
    statusBar()->addWidget(widget);
}

void MainWindow::setNoticePane(QWidget* pane) {
    // Index 1 is right after the version label. The old pane is deleted once the new one is in, so
    // the pane already in place must not be passed again.
    statusBar()->insertWidget(1, pane, 1);
    delete noticePane;
    noticePane = pane;
}

void MainWindow::setProgramVersion(const QString& version) {
    versionLabel->setText(QStringLiteral("版本:") + version);
    // The title takes the first three characters: "1.23" shows as V1.2.
    setWindowTitle(kAppTitle + QStringLiteral(" V") + version.left(3));
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Show events also come when a hidden window is shown again; the flag lets the first one alone
    // start the jobs.
    if (firstShowDone)
        return;
    firstShowDone = true;
    targetPages->setCurrentIndex(0);
    // Sent at once, while the timers below fire later from the event loop, so the stored options
    // are in the pages before the deferred load.
    emit firstShown();
    QTimer::singleShot(Timings::current().deferredLoadMs, this, &MainWindow::deferredFirstLoad);
    QTimer::singleShot(Timings::current().tipsStartMs, this, &MainWindow::tipsJobDue);
}

void MainWindow::applyColours() {
    setStyleSheet(QStringLiteral(
                      "QMainWindow, QToolBar { background: %1; }"
                      "QMenuBar { background: %2; }"
                      "QMenu { background: %2; border: 1px solid %5; }"
                      "QMenu::item:selected, QMenuBar::item:selected { background: %3; border: 1px solid %4; }"
                      "QToolBar QToolButton:hover { background: %3; border: 1px solid %4; }")
                      .arg(colourName(Theme::WindowBackground), colourName(Theme::Menu),
                           colourName(Theme::Selection), colourName(Theme::SelectionFrame),
                           colourName(Theme::MenuIconBar)));
}

// The menu bar is left alone, so menu entries and their shortcuts still depend on the state of
// their actions.
void MainWindow::setControlsEnabled(bool enabled) {
    targetPages->setEnabled(enabled);
    sourceArea->setEnabled(enabled);
    targetRow1->setEnabled(enabled);
    targetRow2->setEnabled(enabled);
    sourceBar->setEnabled(enabled);
}

void MainWindow::placeBusyPanel(BusyPanel* panel) {
    QPoint topLeft;
    // Over an area the panel is centred across, with its top edge at half the height: for an area
    // 1000 wide and 400 high at (10, 100) and a panel 300 wide, x is 500 - 150 + 10 = 360 and y is
    // 200 + 100 = 300. With the source list hidden, the source panel is centred on the whole
    // window instead.
    if (panel == targetPanel || sourceListShown) {
        QWidget* area = panel == targetPanel ? static_cast<QWidget*>(targetPages) : sourceArea;
        const QRect r(area->mapTo(this, QPoint(0, 0)), area->size());
        topLeft = QPoint(int(std::lround(r.width() / 2.0 - panel->width() / 2.0)) + r.left(),
                         int(std::lround(r.height() / 2.0)) + r.top());
    } else {
        topLeft = QPoint(int(std::lround(width() / 2.0 - panel->width() / 2.0)),
                         int(std::lround(height() / 2.0 - panel->height() / 2.0)));
    }
    panel->move(topLeft);
}

void MainWindow::toggleDebugPane() {
    debugPane->setVisible(!debugPane->isVisible());
    DebugLog::instance().setEnabled(debugPane->isVisible());
}

void MainWindow::appendDebug(const QString& text) {
    if (debugPane->isVisible())
        debugPane->appendPlainText(text);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    for (BusyPanel* panel : {sourcePanel, targetPanel}) {
        // A hidden panel can be skipped, as panelShown places it anew.
        if (panel->isVisible())
            placeBusyPanel(panel);
    }
}

// Ctrl+Alt+I anywhere in this window shows or hides the debug pane; a click on the notice glyph
// is passed on. The filter sees every event of the application, including events for objects being
// torn down (a browser view replaced while focus moves): it looks at nothing but the event and the
// object's address until the key is the pane's.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == noticeGlyph && event->type() == QEvent::MouseButtonRelease) {
        emit noticeGlyphClicked();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const auto mods = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (key->key() != Qt::Key_I || mods != (Qt::ControlModifier | Qt::AltModifier))
        return false;
    // A key goes to the focus widget; without one, to the window it was sent to.
    QWidget* receiver = QApplication::focusWidget();
    if (!receiver)
        receiver = qobject_cast<QWidget*>(watched);
    // A key typed in another window, such as an open dialog, is left to that window.
    if (!receiver || receiver->window() != this)
        return false;
    toggleDebugPane();
    return true;
}

void MainWindow::exitClicked() {
    if (askYesNo(QStringLiteral("是否要退出软件?"))) {
        // Set before close(), so it already holds while the close event is handled.
        exitWasConfirmed = true;
        close();
    }
}
