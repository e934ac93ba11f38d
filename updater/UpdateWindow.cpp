/*
 * Shows an update run in a fixed-size dialog and afterwards offers to start the program. The
 * constructor builds the widgets, connects the run's signals and starts it after kStartDelayMs;
 * refresh() then copies the run's display state into the widgets, and runEnded() stores the
 * outcome and tells the user about it. The button, the Escape key and the window's close box lead
 * to closeEvent(), which cancels a run still going and asks about starting. The closing flag lets
 * that happen once.
 */
#include "UpdateWindow.h"

#include "common/Dialogs.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("在线升级");
const QString kDoneCaption = QStringLiteral("完成");
const QString kCloseCaption = QStringLiteral("关闭");

// The band's picture: a download arrow on a blue disc.
QPixmap bandPicture() {
    QPixmap picture(48, 48);
    // A new pixmap holds undefined pixels, so the corners outside the disc must be cleared.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(38, 92, 160));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(2, 2, 44, 44);
    painter.setBrush(Qt::white);
    painter.drawRect(20, 10, 8, 16);
    // The head starts at y 24 while the shaft ends at 26, so the two overlap and leave no gap; its
    // tip is centred on x 24 like the shaft.
    painter.drawPolygon(QPolygon({QPoint(12, 24), QPoint(36, 24), QPoint(24, 38)}));
    return picture;
}

// Progress bars hold ints: large files are shown in kilobytes.
int barUnits(qint64 bytes, qint64 maximum) {
    // The maximum picks the unit for both values, so the proportion holds: with a maximum of
    // 3221225472 bytes, above INT_MAX, a value of 1073741824 becomes 1048576 of 3145728, still one
    // third.
    return maximum > INT_MAX ? int(bytes / 1024) : int(bytes);
}
} // namespace

UpdateWindow::UpdateWindow(UpdateSettings settings, QStringList restartArguments, ProgramStarter starter,
                           QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      updateRun(std::move(settings)), restartArguments(std::move(restartArguments)), startProgram(std::move(starter)) {
    setObjectName(QStringLiteral("updateWindow"));
    setWindowTitle(QStringLiteral("岚雀淘宝库存同步助手-在线升级"));
    setFixedSize(481, 386);

    auto* band = new QWidget(this);
    // A child widget does not paint its palette's window colour by itself; without this the white
    // band would not show.
    band->setAutoFillBackground(true);
    QPalette white = band->palette();
    white.setColor(QPalette::Window, Qt::white);
    band->setPalette(white);
    auto* bandLayout = new QHBoxLayout(band);
    auto* bandTexts = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("岚雀淘宝库存同步助手在线升级"), band);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    headline = new QLabel(band);
    headline->setObjectName(QStringLiteral("updateHeadline"));
    bandTexts->addWidget(title);
    bandTexts->addWidget(headline);
    bandLayout->addLayout(bandTexts, 1);
    auto* picture = new QLabel(band);
    picture->setPixmap(bandPicture());
    bandLayout->addWidget(picture);

    rows = new QTreeWidget(this);
    rows->setObjectName(QStringLiteral("updateRows"));
    rows->setHeaderLabels({QStringLiteral("下载内容"), QStringLiteral("状态")});
    rows->setRootIsDecorated(false);
    rows->setSelectionBehavior(QAbstractItemView::SelectRows);
    rows->addTopLevelItem(new QTreeWidgetItem(rows));
    rows->addTopLevelItem(new QTreeWidgetItem(rows));
    rows->setColumnWidth(0, 259);
    rows->setColumnWidth(1, 194);

    auto* group = new QGroupBox(QStringLiteral("状态"), this);
    auto* groupLayout = new QVBoxLayout(group);
    status = new QLabel(group);
    status->setObjectName(QStringLiteral("updateStatus"));
    status->setWordWrap(true);
    progress = new QProgressBar(group);
    progress->setObjectName(QStringLiteral("updateProgress"));
    progress->setTextVisible(false);
    groupLayout->addWidget(status);
    groupLayout->addWidget(progress);

    button = new QPushButton(QStringLiteral("取消"), this);
    button->setObjectName(QStringLiteral("updateButton"));
    connect(button, &QPushButton::clicked, this, &QDialog::close);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    // No side margins here, so the white band reaches the window's edges; the body layout below
    // sets its own 8 pixels.
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(band);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    body->addWidget(rows, 1);
    body->addWidget(group);
    body->addLayout(buttonRow);
    layout->addLayout(body, 1);

    connect(&updateRun, &UpdateRun::displayChanged, this, &UpdateWindow::refresh);
    connect(&updateRun, &UpdateRun::ended, this, &UpdateWindow::runEnded);
    // Shows the run's initial texts, as displayChanged has not been emitted yet. The timer starts
    // the run from the event loop, after the constructor has returned.
    refresh();
    QTimer::singleShot(kStartDelayMs, &updateRun, &UpdateRun::start);
}

void UpdateWindow::refresh() {
    const UpdateDisplay& shown = updateRun.display();
    headline->setText(shown.headline);
    status->setText(shown.status);
    QTreeWidgetItem* row = rows->topLevelItem(0);
    row->setText(0, shown.rowContent);
    row->setToolTip(0, shown.rowContent); // the column is narrower than name, version and size
    row->setText(1, shown.rowStatus);
    // The range goes first: QProgressBar ignores a value outside its range, so 5000000 would be
    // lost while the maximum is still 100.
    progress->setRange(0, barUnits(shown.progressMaximum, shown.progressMaximum));
    progress->setValue(barUnits(shown.progressValue, shown.progressMaximum));
    progress->setVisible(shown.progressShown);
}

void UpdateWindow::runEnded(UpdateRun::Outcome outcome, const QString& message) {
    // Stored before a message opens, because offerToStartProgram() reads it when the window
    // closes; an empty value there means the run had no outcome.
    ending = outcome;
    // Only a run that put the new program in place, or found nothing newer, is done.
    const bool done = outcome == UpdateRun::Outcome::Installed || outcome == UpdateRun::Outcome::UpToDate;
    button->setText(done ? kDoneCaption : kCloseCaption);
    switch (outcome) {
    case UpdateRun::Outcome::Installed:
        break;
    case UpdateRun::Outcome::UpToDate:
    case UpdateRun::Outcome::NoServer:
        Dialogs::instance().message(kCaption,
                                    outcome == UpdateRun::Outcome::UpToDate ? DialogIcon::Information
                                                                            : DialogIcon::Warning,
                                    message, DialogButtons::Ok);
        close();
        break;
    case UpdateRun::Outcome::Refused:
        // The window stays: the user reads why, the installed program is unchanged.
        Dialogs::instance().message(kCaption, DialogIcon::Warning, message, DialogButtons::Ok);
        break;
    }
}

// Closing after the run asks whether to start the program: the new one, or after a failure the
// one still installed (when there is one).
void UpdateWindow::offerToStartProgram() {
    if (!ending)
        return;
    // An up-to-date run counts as completed and gets the same question as an installed one.
    const bool failed = *ending == UpdateRun::Outcome::NoServer || *ending == UpdateRun::Outcome::Refused;
    if (failed && !QFileInfo::exists(updateRun.programFile()))
        return;
    const QString question =
        failed ? QStringLiteral("在线升级没有完成，是否现在运行原来的\"岚雀淘宝库存同步助手\"?")
               : QStringLiteral("在线升级完成，是否现在运行\"岚雀淘宝库存同步助手\"?");
    if (Dialogs::instance().message(kCaption, DialogIcon::Question, question, DialogButtons::YesNo) == DialogAnswer::Yes)
        startProgram(updateRun.programFile(), restartArguments);
}

// Escape arrives here, and so does a call from QDialog::closeEvent(). The first is sent through
// close() so that closeEvent() runs; the second comes with closing set and must reach
// QDialog::reject(), or the two would call each other again.
void UpdateWindow::reject() {
    if (closing)
        QDialog::reject();
    else
        close();
}

void UpdateWindow::closeEvent(QCloseEvent* event) {
    if (closing) {
        QDialog::closeEvent(event);
        return;
    }
    // Set before the question opens, so a further close during it takes the short way above and
    // does not ask twice.
    closing = true;
    // Closing while downloading stops the download; nothing is installed.
    updateRun.cancel();
    offerToStartProgram();
    QDialog::closeEvent(event);
}
