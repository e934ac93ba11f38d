/*
 * Lets the user pick a link group from a combo box and moves a prepared set of links into it after
 * a yes/no question. prepare() must run before the dialog is shown, because showEvent() uses the
 * mode it stored to load the groups and okClicked() works on the ids it stored. Each combo entry
 * carries the group's name as text and its uniqid as data, so the question shows the name while
 * the move uses the id.
 */
#include "links/ui/MoveToGroupDialog.h"

#include "common/Dialogs.h"
#include "links/LinkEdits.h"
#include "links/LinkGroups.h"
#include "store/SqlRun.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MoveToGroupDialog::MoveToGroupDialog(QSqlDatabase db, QWidget* parent) : QDialog(parent), db(std::move(db)) {
    setObjectName(QStringLiteral("MoveToGroupDialog"));
    setWindowTitle(QStringLiteral("移动到组..."));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请选择组:"), this));
    groupBox = new QComboBox(this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setMinimumWidth(260);
    layout->addWidget(groupBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &MoveToGroupDialog::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void MoveToGroupDialog::prepare(int newMode, const QList<qint64>& newIds) {
    mode = newMode;
    ids = newIds;
}

// Reloads the groups on each show, so a reused dialog follows the mode last given to prepare(). If
// the query throws, the box stays empty.
void MoveToGroupDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    groupBox->clear();
    try {
        for (const LinkGroup& group : LinkGroups(db, mode).all())
            groupBox->addItem(group.name, group.uniqid);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
    // An empty box gets index -1, the value okClicked() tests before it does anything else.
    groupBox->setCurrentIndex(groupBox->count() > 0 ? 0 : -1);
}

void MoveToGroupDialog::okClicked() {
    if (groupBox->currentIndex() < 0) {
        showWarning(QStringLiteral("请选择组."));
        return;
    }
    const QString count = QString::number(ids.size());
    if (!askYesNo(QStringLiteral("确定要将所选的 ") + count + QStringLiteral(" 项移动到组\"") +
                  groupBox->currentText() + QStringLiteral("\" 吗?")))
        return;
    try {
        MoveLinksToGroup(db, ids, groupBox->currentData().toLongLong());
    } catch (const SqlError& e) {
        // The dialog stays open after a failed move, so the choice is kept; accept() is reached
        // only when MoveLinksToGroup() returned normally.
        showUnexpectedError(e.text());
        return;
    }
    showInfo(QStringLiteral("完成移动到组,共移动 ") + count + QStringLiteral(" 项，请确认."));
    accept();
}
