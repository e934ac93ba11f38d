#pragma once
// The "高级选项" page: target downloads without main merchant codes and no association value
// check (both kept in the comparison options), the appkey rights check at login, and the stock
// upload by item (stored at once).
#include <QWidget>

class ComparisonOptions;
class QCheckBox;

class AdvancedOptionsPage : public QWidget {
    Q_OBJECT
public:
    explicit AdvancedOptionsPage(ComparisonOptions& options, QWidget* parent = nullptr);

    // The stored options were read: the page shows them.
    void showStoredOptions(const ComparisonOptions& options);

signals:
    void appKeyRightsCheckToggled(bool on);

private:
    QCheckBox* byItem = nullptr;
};
