#pragma once
// "提醒设置": where alerts go (the tray's balloon, the chat robots with their webhook addresses
// and signing secrets) and how often (the quiet period, the failed cycles in a row that make an
// alert, the opt-in push summary). Each robot's "测试" sends a test message with what the row
// holds now and shows the robot's answer.
#include "alerts/AlertSettings.h"

#include <QDialog>
#include <QHash>

class AlertCenter;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class AlertSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit AlertSettingsDialog(AlertCenter& alerts, QWidget* parent = nullptr);

    struct RobotRow {
        QCheckBox* on = nullptr;
        QLineEdit* address = nullptr;
        QLineEdit* secret = nullptr; // none for the robots that do not sign
        QPushButton* test = nullptr;
    };
    RobotRow robotRow(RobotKind kind) const { return rows.value(int(kind)); }
    QCheckBox* trayBox = nullptr;
    QSpinBox* quietBox = nullptr;
    QSpinBox* failuresBox = nullptr;
    QCheckBox* summaryBox = nullptr;
    QPushButton* okButton = nullptr;

    // The controls as the store and the keeper hold the settings.
    void load();
    // The settings as the controls show them.
    AlertSettings shown() const;

private:
    void okClicked();
    void testClicked(RobotKind kind);
    // Why the robot's row cannot be used, for the seller; empty when it can.
    QString rowProblem(const RobotSetting& robot) const;

    AlertCenter& alerts;
    QHash<int, RobotRow> rows;
};
