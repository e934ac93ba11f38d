/*
 * Asks for a group and moves the given links into it. prepare() has to supply the mode and the
 * link ids before the dialog is shown, because showEvent loads the groups of that mode afresh each
 * time. Each group's key travels as item data in the combo box, so okClicked() needs no lookup by
 * name. The dialog is accepted only if the move raises no database error.
 */
#include "source/ui/TfrmMoveToGroup.h"

#include "app/Dialogs.h"
#include "source/LinkEdits.h"
#include "source/LinkGroups.h"
#include "store/SqlRun.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmMoveToGroup::TfrmMoveToGroup(QSqlDatabase db, QWidget* parent) : QDialog(parent), db(std::move(db)) {
    setObjectName(QStringLiteral("TfrmMoveToGroup"));
    setWindowTitle(QStringLiteral("移动到组..."));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请选择组:"), this));
    _Groups = new QComboBox(this);
    _Groups->setObjectName(QStringLiteral("_Groups"));
    _Groups->setMinimumWidth(260);
    layout->addWidget(_Groups);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("_OK"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("_Cancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TfrmMoveToGroup::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmMoveToGroup::prepare(int newMode, const QList<qint64>& newIds) {
    mode = newMode;
    ids = newIds;
}

void TfrmMoveToGroup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    _Groups->clear();
    try {
        for (const LinkGroup& group : LinkGroups(db, mode).all())
            _Groups->addItem(group.name, group.uniqid);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
    // An index of -1 marks an empty box, either because there are no groups or because loading
    // them failed. okClicked() tests for it.
    _Groups->setCurrentIndex(_Groups->count() > 0 ? 0 : -1);
}

void TfrmMoveToGroup::okClicked() {
    if (_Groups->currentIndex() < 0) {
        showWarning(QStringLiteral("请选择组."));
        return;
    }
    // Counts the ids given to prepare(); the question and the closing message both use it.
    const QString count = QString::number(ids.size());
    if (!askYesNo(QStringLiteral("确定要将所选的 ") + count + QStringLiteral(" 项移动到组\"") +
                  _Groups->currentText() + QStringLiteral("\" 吗?")))
        return;
    try {
        MoveLinksToGroup(db, ids, _Groups->currentData().toLongLong());
    } catch (const SqlError& e) {
        // Leaves the dialog open with the same ids and choice, so the move can be tried again.
        showUnexpectedError(e.text());
        return;
    }
    showInfo(QStringLiteral("完成移动到组,共移动 ") + count + QStringLiteral(" 项，请确认."));
    accept();
}
