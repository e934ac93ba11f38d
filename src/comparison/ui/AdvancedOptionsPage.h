#pragma once
// The "高级选项" page: target downloads without main merchant codes and no association value
// check (both kept in the comparison options), and the appkey rights check at login.
#include <QWidget>

class ComparisonOptions;

class AdvancedOptionsPage : public QWidget {
    Q_OBJECT
public:
    explicit AdvancedOptionsPage(ComparisonOptions& options, QWidget* parent = nullptr);

signals:
    void appKeyRightsCheckToggled(bool on);
};
