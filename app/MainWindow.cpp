#include "app/MainWindow.h"

#include "common/AppInfo.h"
#include "common/Dialogs.h"
#include "common/DebugLog.h"
#include "common/ProgramFolder.h"
#include "common/ProgramVersion.h"
#include "common/Timings.h"
#include "widgets/BusyPanel.h"
#include "app/Application.h"
#include "widgets/Theme.h"
#include "downloads/SourceTotals.h"
#include "store/Database.h"
#include "store/DataModule.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"
#include "taobao/Credentials.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Converts a stored mode the way the window always has: a text that is not a whole number
// is an error, which skips the remaining first-show steps.
int storedMode(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return value;
}

QString colourName(const QColor& c) {
    return c.name(QColor::HexRgb);
}
} // namespace

MainWindow::MainWindow() {
    setObjectName(QStringLiteral("MainWindow"));
    buildMenus();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildSourceToolbar(central);
    layout->addWidget(sourceBar.bar);
    layout->addWidget(buildSourceArea());
    buildTargetToolbar(central);
    layout->addWidget(targetBar.row1);
    layout->addWidget(targetBar.row2);
    layout->addWidget(buildTargetArea(), 1);
    debugPane = new QPlainTextEdit(central);
    debugPane->setLineWrapMode(QPlainTextEdit::NoWrap);
    debugPane->setReadOnly(true);
    debugPane->setMaximumBlockCount(DebugLog::kMaxEntries * 4);
    debugPane->setPlainText(QStringLiteral("Debug"));
    debugPane->setFixedHeight(160);
    debugPane->hide();
    layout->addWidget(debugPane);
    setCentralWidget(central);
    buildStatusBar();
    buildTray();

    processPanel1 = new BusyPanel(this, QSize(346, 78), QSize(261, 27));
    processPanel2 = new BusyPanel(this, QSize(353, 75), QSize(290, 33));

    connect(&DebugLog::instance(), &DebugLog::appended, this, &MainWindow::appendDebug);
    connectBusyPanels();
    connectCommands();
    installSubsystems(*this);
    qApp->installEventFilter(this);

    resize(1024, 662);
    runCreationSteps();
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    DebugLog::instance().setEnabled(false);
}

void MainWindow::runCreationSteps() {
    try {
        programVersion = ReadProgramVersion();
        status.version->setText(QStringLiteral("版本:") + programVersion);
        setWindowTitle(kProductTitle + QStringLiteral(" V") + programVersion.left(3));
        applyColours();
        QSqlDatabase db = appDb();
        loadCredentials(db, app);
    } catch (const std::exception& e) {
        showUnexpectedError(QString::fromStdString(e.what()));
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (firstShowDone)
        return;
    firstShowDone = true;
    runFirstShowSteps();
}

void MainWindow::runFirstShowSteps() {
    try {
        target.showPrice->setCurrentIndex(0);
        target.showDigit->setCurrentIndex(0);
        target.noShowOnly->setChecked(Database::hideNonUniqueAtOpen() == 1);
        // The source area starts collapsed to its totals strip.
        source.pages->hide();
        source.area->setFixedHeight(source.totalBar->sizeHint().height() + 5);
        source.pages->setCurrentIndex(0);
        target.pages->setCurrentIndex(0);

        EnsureParameter(6, QStringLiteral("1"), QStringLiteral("使用简易sku(尺码)"));
        source.easySku->setChecked(GetParameter(6) == QLatin1String("1"));

        setAssociationMode(storedMode(GetParameter(9999)));
        setStockUpdateMode(storedMode(GetParameter(9998)));
        showStockModeTexts();
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    } catch (const std::exception& e) {
        showUnexpectedError(QString::fromStdString(e.what()));
    }
    QTimer::singleShot(Timings::current().deferredLoadMs, this, &MainWindow::runDeferredLoad);
    QTimer::singleShot(Timings::current().tipsStartMs, this, &MainWindow::tipsJobDue);
}

void MainWindow::runDeferredLoad() {
    try {
        if (!sourceListShown())
            source.updateTime->setText(SourceUpdateTimeText());
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
    emit deferredFirstLoad();
}

void MainWindow::setAssociationMode(int mode) {
    committedAssociationMode = mode;
    targetBar.uniqid->setCurrentIndex(mode);
    colourModeBox(targetBar.uniqid, mode);
}

void MainWindow::setStockUpdateMode(int mode) {
    committedStockMode = mode;
    targetBar.upgradeStock->setCurrentIndex(mode);
    colourModeBox(targetBar.upgradeStock, mode);
}

void MainWindow::colourModeBox(QComboBox* box, int mode) {
    const QColor colour = mode == 0 ? Theme::Salmon : Theme::PaleYellow;
    box->setStyleSheet(QStringLiteral("QComboBox { background: %1; }").arg(colourName(colour)));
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

void MainWindow::showStockModeTexts() {
    const bool incremental = targetBar.upgradeStock->currentIndex() == 1;
    target.viewModes[1]->setText(incremental ? QStringLiteral("仅显示未上传增量更新过宝贝")
                                             : QStringLiteral("仅显示有库存差异的宝贝"));
    target.viewModes[2]->setText(incremental ? QStringLiteral("仅显示已上传增量更新过的宝贝")
                                             : QStringLiteral("仅显示无库存差异宝贝"));
    target.pages->setTabText(0, incremental ? QStringLiteral("目标-店铺宝贝(我的店铺):增量更新")
                                            : QStringLiteral("目标-店铺宝贝(我的店铺)"));
    paintFilterBar();
}

void MainWindow::paintFilterBar() {
    const bool incremental = targetBar.upgradeStock->currentIndex() == 1;
    const QColor colour = incremental ? Theme::PaleYellow : Theme::FilterBar;
    QPalette pal = target.filterBar->palette();
    pal.setColor(QPalette::Window, colour);
    target.filterBar->setPalette(pal);
    source.filterBar->setAutoFillBackground(true);
    QPalette sourcePal = source.filterBar->palette();
    sourcePal.setColor(QPalette::Window, Theme::FilterBar);
    source.filterBar->setPalette(sourcePal);
    target.pages->tabBar()->setTabTextColor(0, incremental ? QColor(128, 96, 0) : palette().color(QPalette::WindowText));
    target.searchPanel->update();
}

void MainWindow::setControlsEnabled(bool enabled) {
    target.pages->setEnabled(enabled);
    source.pages->setEnabled(enabled);
    targetBar.row1->setEnabled(enabled);
    targetBar.row2->setEnabled(enabled);
    sourceBar.bar->setEnabled(enabled);
}

bool MainWindow::isBusy() const {
    return processPanel1->isVisible() || processPanel2->isVisible();
}

bool MainWindow::sourceListShown() const {
    return source.pages->isVisible();
}

void MainWindow::placeBusyPanel(BusyPanel* panel) {
    QPoint topLeft;
    if (panel == processPanel2 || sourceListShown()) {
        QWidget* area = panel == processPanel2 ? static_cast<QWidget*>(target.pages) : source.area;
        const QRect r(area->mapTo(this, QPoint(0, 0)), area->size());
        topLeft = QPoint(int(std::lround(r.width() / 2.0 - panel->width() / 2.0)) + r.left(),
                         int(std::lround(r.height() / 2.0)) + r.top());
    } else {
        topLeft = QPoint(int(std::lround(width() / 2.0 - panel->width() / 2.0)),
                         int(std::lround(height() / 2.0 - panel->height() / 2.0)));
    }
    panel->move(topLeft);
}

void MainWindow::showBusyPanel(BusyPanel* panel, const QString& caption) {
    placeBusyPanel(panel);
    panel->setCaption(caption);
    panel->show();
    panel->raise();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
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
    for (BusyPanel* panel : {processPanel1, processPanel2}) {
        if (panel->isVisible())
            placeBusyPanel(panel);
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        const auto mods = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        if (widget && widget->window() == this && key->key() == Qt::Key_I &&
            mods == (Qt::ControlModifier | Qt::AltModifier)) {
            toggleDebugPane();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::exitClicked() {
    if (askYesNo(QStringLiteral("是否要退出软件?"))) {
        exitWasConfirmed = true;
        close();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    QMainWindow::closeEvent(event);
}
