#pragma once
// "设置同步计划": how often a sync plan runs and which of its two steps it takes. Made once on
// first use and kept; reads the stored settings each time it is shown.
#include <QDialog>

class QCheckBox;
class QPushButton;
class QSpinBox;

class SyncPlanSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SyncPlanSettingsDialog(QWidget* parent = nullptr);

    QSpinBox* minutesBox = nullptr;
    QCheckBox* downloadStepBox = nullptr;
    QCheckBox* uploadStepBox = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

    // Puts the stored settings into the controls.
    void loadFromStore();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void okClicked();
    void centreOnParent();
};
