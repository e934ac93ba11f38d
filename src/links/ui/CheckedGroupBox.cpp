/*
 * Turns a combo box into a multiple-choice list. The first rows of its item model are commands,
 * the rows after them are groups, and the check state lives only in those model items. eventFilter
 * takes the mouse clicks of the open list away from QComboBox and passes the row to clickEntry,
 * which changes the checks and emits checksChanged; paintEvent draws the box from the checks, not
 * from the current index. The setters do not emit, so code can fill the box without setting off a
 * reload.
 */
#include "links/ui/CheckedGroupBox.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>

CheckedGroupBox::CheckedGroupBox(QWidget* parent) : QComboBox(parent), entries(new QStandardItemModel(this)) {
    setModel(entries);
    setMaxVisibleItems(10);
    setGroups({});
    // Mouse events of an item view arrive at its viewport, so a filter on the view itself would
    // miss them.
    view()->viewport()->installEventFilter(this);
}

void CheckedGroupBox::setGroups(const QStringList& names) {
    entries->clear();
    // clickEntry goes by position: "全选" must be row 0, and the number of commands must equal
    // kFirstGroupRow.
    for (const QString& command : {QStringLiteral("全选"), QStringLiteral("取消全选")}) {
        auto* item = new QStandardItem(command);
        item->setFlags(Qt::ItemIsEnabled);
        QFont font = item->font();
        font.setItalic(true);
        item->setFont(font);
        entries->appendRow(item);
    }
    for (const QString& name : names) {
        auto* item = new QStandardItem(name);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // The flag alone draws no check box; the item also needs a value for the check state.
        item->setData(Qt::Unchecked, Qt::CheckStateRole);
        entries->appendRow(item);
    }
    update();
}

QStringList CheckedGroupBox::groups() const {
    QStringList names;
    for (int row = kFirstGroupRow; row < entries->rowCount(); ++row)
        names << entries->item(row)->text();
    return names;
}

void CheckedGroupBox::setCheckedNames(const QStringList& names) {
    for (int row = kFirstGroupRow; row < entries->rowCount(); ++row) {
        QStandardItem* item = entries->item(row);
        item->setCheckState(names.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
    update();
}

QStringList CheckedGroupBox::checkedNames() const {
    QStringList names;
    for (int row = kFirstGroupRow; row < entries->rowCount(); ++row) {
        if (entries->item(row)->checkState() == Qt::Checked)
            names << entries->item(row)->text();
    }
    return names;
}

void CheckedGroupBox::setAllChecked(bool checked) {
    for (int row = kFirstGroupRow; row < entries->rowCount(); ++row)
        entries->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    update();
}

void CheckedGroupBox::clickEntry(int row) {
    // A click below the last entry gives an invalid index, whose row is -1.
    if (row < 0 || row >= entries->rowCount())
        return;
    if (row < kFirstGroupRow) {
        setAllChecked(row == 0);
    } else {
        QStandardItem* item = entries->item(row);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        update();
    }
    emit checksChanged();
}

void CheckedGroupBox::showPopup() {
    // Cleared before the list opens, so the release of the opening click finds no press to go with
    // it.
    pressedInList = false;
    QComboBox::showPopup();
}

bool CheckedGroupBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            pressedInList = true;
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            // The release of the press that opened the list lands on whatever entry now lies under
            // the pointer (often "全选"); only a click made inside the open list counts.
            if (pressedInList) {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                clickEntry(view()->indexAt(mouse->position().toPoint()).row());
            }
            pressedInList = false;
            return true; // the list stays open for the next click
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void CheckedGroupBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Replaces the text of the current entry, which would be a single name or a command.
    option.currentText = checkedText();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
