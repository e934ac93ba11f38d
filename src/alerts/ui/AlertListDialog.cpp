/*
 * Shows the stored alerts as rows and the selected one in full below them. The rows hold no alert
 * data beyond their texts and the alert's id, kept under Qt::UserRole; showDetails() uses that id
 * to read the alert again. reload() rebuilds the whole list whenever the alert list changes or a
 * send finishes, and carries the selection over by id. Marking as read goes to the store first,
 * then through reload(), then out as a signal.
 */
#include "alerts/ui/AlertListDialog.h"

#include "alerts/AlertCenter.h"
#include "alerts/AlertStore.h"
#include "common/Clock.h"
#include "common/Dialogs.h"
#include "store/Database.h"
#include "store/SqlRun.h"
#include "widgets/SortableList.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The most rows one reload() builds; older alerts stay in the store but are not listed.
constexpr int kShownAlerts = 500;
// In the order of the header labels. SentColumn must stay last: the loop that sets the bold font
// runs from 0 up to it.
enum Column { TimeColumn, AccountColumn, KindColumn, TitleColumn, RepeatsColumn, SentColumn };

QString stateCaption(const QString& state) {
    if (state == QLatin1String("delivered"))
        return QStringLiteral("已送达");
    if (state == QLatin1String("pending"))
        return QStringLiteral("待重试");
    if (state == QLatin1String("failed"))
        return QStringLiteral("已放弃");
    // Reached for "off", and for any state not named above.
    return QStringLiteral("未发送 (机器人已关闭)");
}

// One robot after another, on one line for the table or a line each for the details. Only the
// detailed form adds the tries and the last error, as in "钉钉 待重试 (尝试 2 次, 最近一次: ...)".
QString sendsText(const QList<AlertSendState>& sends, bool detailed) {
    if (sends.isEmpty())
        return detailed ? QStringLiteral("没有发送到群机器人.") : QStringLiteral("-");
    QStringList parts;
    for (const AlertSendState& send : sends) {
        QString part = RobotKindName(send.robot) + u' ' + stateCaption(send.state);
        if (detailed && !send.lastError.isEmpty())
            part += QStringLiteral(" (尝试 %1 次, 最近一次: %2)").arg(send.attempts).arg(send.lastError);
        parts << part;
    }
    return parts.join(detailed ? QStringLiteral("\n") : QStringLiteral(", "));
}
} // namespace

AlertListDialog::AlertListDialog(AlertCenter& alerts, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AlertListDialog"));
    setWindowTitle(QStringLiteral("提醒"));
    resize(860, 520);
    auto* layout = new QVBoxLayout(this);
    list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("alertList"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QStringLiteral("时间"), QStringLiteral("店铺"), QStringLiteral("类别"), QStringLiteral("内容"),
                           QStringLiteral("重复"), QStringLiteral("群机器人")});
    for (const auto& [column, width] : {std::pair{TimeColumn, 140}, {AccountColumn, 120}, {KindColumn, 100},
                                        {RepeatsColumn, 50}, {SentColumn, 200}})
        list->setColumnWidth(column, width);
    // The title takes what the fixed columns leave: they add up to 140 + 120 + 100 + 50 + 200 =
    // 610, so about 250 of the initial 860 pixels, less margins and frame.
    list->header()->setSectionResizeMode(TitleColumn, QHeaderView::Stretch);
    EnableColumnSorting(list);
    layout->addWidget(list, 3);
    detailsView = new QPlainTextEdit(this);
    detailsView->setObjectName(QStringLiteral("alertDetails"));
    detailsView->setReadOnly(true);
    layout->addWidget(detailsView, 1);

    auto* buttons = new QHBoxLayout;
    markReadButton = new QPushButton(QStringLiteral("全部标为已读"), this);
    markReadButton->setObjectName(QStringLiteral("markReadButton"));
    auto* closeButton = new QPushButton(QStringLiteral("关闭"), this);
    closeButton->setDefault(true);
    buttons->addWidget(markReadButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);

    connect(list, &QTreeWidget::currentItemChanged, this, &AlertListDialog::showDetails);
    connect(markReadButton, &QPushButton::clicked, this, &AlertListDialog::markAllRead);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(&alerts, &AlertCenter::listChanged, this, &AlertListDialog::reload);
    // A finished send changes what the robot column says without a new alert, so it needs its own
    // connection.
    connect(&alerts.delivery(), &AlertDelivery::sent, this, &AlertListDialog::reload);
    reload();
}

void AlertListDialog::reload() {
    // Taken before clear(), which deletes the items. 0 stands for no selection.
    const qint64 current = list->currentItem() ? list->currentItem()->data(0, Qt::UserRole).toLongLong() : 0;
    list->clear();
    try {
        // Read once, so that all rows are compared with the same day even when midnight passes
        // during the loop.
        const QDate today = Clock::now().date();
        for (const Alert& alert : AlertStore::newest(appDb(), kShownAlerts)) {
            auto* row = new SortableItem(list);
            row->setData(0, Qt::UserRole, alert.id);
            // An alert of today shows its time alone, such as "14:05:09"; older ones need the date
            // as well.
            row->setText(TimeColumn, alert.raised.date() == today ? alert.raised.toString(QStringLiteral("HH:mm:ss"))
                                                                  : Clock::storedTimeText(alert.raised));
            row->setText(AccountColumn, alert.draft.account);
            row->setText(KindColumn, AlertKindCaption(alert.draft.kind));
            row->setText(TitleColumn, alert.draft.title);
            row->setText(RepeatsColumn, alert.repeats > 0 ? QString::number(alert.repeats) : QString());
            // One more query for each row, so a full list costs 500 of them per reload.
            row->setText(SentColumn, sendsText(AlertStore::sendsOf(appDb(), alert.id), false));
            if (!alert.read)
                for (int column = 0; column <= SentColumn; ++column) {
                    // Qt keeps an item's font per column, so a bold row takes one call for each.
                    QFont bold = row->font(column);
                    bold.setBold(true);
                    row->setFont(column, bold);
                }
            if (alert.id == current)
                list->setCurrentItem(row);
        }
    } catch (const SqlError& e) {
        // Rows added before the error stay, and the selection and details below are still brought
        // up to date.
        showUnexpectedError(e.text());
    }
    // Nothing was selected before, or the selected alert is no longer among the newest ones.
    if (!list->currentItem() && list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(0));
    // Called directly because an empty list never gets a current item, and its hint text has to
    // appear all the same.
    showDetails();
}

void AlertListDialog::showDetails() {
    QTreeWidgetItem* row = list->currentItem();
    if (!row) {
        detailsView->setPlainText(QStringLiteral("还没有提醒. 同步计划或无人值守同步停止、登录失效、上传结果未知时, 提醒会记在这里."));
        return;
    }
    try {
        const qint64 id = row->data(0, Qt::UserRole).toLongLong();
        const std::optional<Alert> alert = AlertStore::alert(appDb(), id);
        if (!alert)
            return;
        QString text = AlertMessageText(*alert);
        if (alert->repeats > 0)
            text += QStringLiteral("\n间隔内又发生 %1 次, 最近一次 %2 (未再发送).")
                        .arg(alert->repeats)
                        .arg(Clock::storedTimeText(alert->lastRepeat));
        text += QStringLiteral("\n\n") + sendsText(AlertStore::sendsOf(appDb(), id), true);
        detailsView->setPlainText(text);
    } catch (const SqlError& e) {
        // Shown in place of the details, so stepping through the rows during a database error
        // opens no message box each time.
        detailsView->setPlainText(e.text());
    }
}

void AlertListDialog::markAllRead() {
    try {
        AlertStore::markAllRead(appDb());
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    // Only after the store has taken the change: the rows lose their bold font, then listeners
    // count again and find the new number. On an error neither happens.
    reload();
    emit markedRead();
}
