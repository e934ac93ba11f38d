#pragma once
// A drop-down list with a check box per group and the two entries "全选" and "取消全选" on top.
// Clicking an entry toggles it and leaves the list open; the box shows the checked names joined
// by ",".
#include <QComboBox>
#include <QStringList>

class QStandardItemModel;

class CheckedGroupBox : public QComboBox {
    Q_OBJECT
public:
    explicit CheckedGroupBox(QWidget* parent = nullptr);

    // Replaces the groups; all unchecked.
    void setGroups(const QStringList& names);
    QStringList groups() const;
    // Checks the groups whose name equals one of `names` exactly; the others are unchecked.
    void setCheckedNames(const QStringList& names);
    QStringList checkedNames() const;
    QString checkedText() const { return checkedNames().join(u','); }

    // What a click on an entry of the open list does (entry 0 "全选", 1 "取消全选", then the groups).
    void clickEntry(int row);
    void setAllChecked(bool checked);

    void showPopup() override;

    static constexpr int kFirstGroupRow = 2;

signals:
    // The user changed the check marks.
    void checksChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStandardItemModel* entries;
    bool pressedInList = false;
};
