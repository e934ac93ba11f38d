/*
 * Moves the plan's interval and its two step choices between the store and a fixed-size form. Each
 * time the dialog is shown it reads the stored settings again, so entries dropped by a cancel are
 * gone at the next opening. Confirming checks the typed interval, saves the three values in one
 * call and then closes. A refused number or a failed save returns early, and the dialog stays open
 * with the entries in place.
 */
#include "syncplan/ui/SyncPlanSettingsDialog.h"

#include "common/Dialogs.h"
#include "store/Database.h"
#include "store/SqlRun.h"
#include "syncplan/SyncPlanSettings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
constexpr int kDefaultMinutes = 10;
} // namespace

SyncPlanSettingsDialog::SyncPlanSettingsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SyncPlanSettingsDialog"));
    setWindowTitle(QStringLiteral("设置同步计划"));
    // The list replaces the default window flags as a whole, so a title bar button not named here
    // is not asked for.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    // The dialog keeps the size its contents need; it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* timeGroup = new QGroupBox(QStringLiteral("设置同步时间及频率"), this);
    auto* timeRow = new QHBoxLayout(timeGroup);
    minutesBox = new QSpinBox(timeGroup);
    minutesBox->setObjectName(QStringLiteral("minutesBox"));
    // The range is set before the value: a new spin box goes from 0 to 99, and setValue() clamps
    // to the range in force at the time.
    minutesBox->setRange(SyncPlanSettings::kFewestMinutes, SyncPlanSettings::kMostMinutes);
    minutesBox->setValue(kDefaultMinutes);
    minutesBox->setMinimumWidth(90);
    timeRow->addWidget(new QLabel(QStringLiteral("每隔"), timeGroup));
    timeRow->addWidget(minutesBox);
    timeRow->addWidget(new QLabel(QStringLiteral("分钟,同步一次"), timeGroup));
    timeRow->addStretch();
    layout->addWidget(timeGroup);

    auto* stepGroup = new QGroupBox(QStringLiteral("选择同步项"), this);
    auto* stepColumn = new QVBoxLayout(stepGroup);
    downloadStepBox = new QCheckBox(QStringLiteral("下载源宝贝库存数据"), stepGroup);
    downloadStepBox->setObjectName(QStringLiteral("downloadStepBox"));
    downloadStepBox->setChecked(true);
    uploadStepBox = new QCheckBox(QStringLiteral("上传库存到目标店铺"), stepGroup);
    uploadStepBox->setObjectName(QStringLiteral("uploadStepBox"));
    uploadStepBox->setChecked(true);
    stepColumn->addWidget(downloadStepBox);
    stepColumn->addWidget(uploadStepBox);
    layout->addWidget(stepGroup);

    auto* buttons = new QHBoxLayout;
    okButton = new QPushButton(QStringLiteral("确定"), this);
    okButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("取消"), this);
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, &SyncPlanSettingsDialog::okClicked);
    // Esc rejects a QDialog as well.
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// The stored values go in before the base handler runs. That handler may place the dialog itself,
// so the centring comes after it and has the last word.
void SyncPlanSettingsDialog::showEvent(QShowEvent* event) {
    loadFromStore();
    QDialog::showEvent(event);
    centreOnParent();
}

// Both sizes include the window frames. For a parent frame at 100,100 of 801 by 601 the centre is
// 500,400, and a dialog frame of 300 by 200 is moved to 350,300.
void SyncPlanSettingsDialog::centreOnParent() {
    QWidget* owner = parentWidget();
    if (!owner)
        return;
    const QRect area = owner->frameGeometry();
    move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
}

// The settings are read whole before the first control changes, so a failed read leaves the
// controls as they were; on a first showing that is 10 minutes with both steps ticked.
void SyncPlanSettingsDialog::loadFromStore() {
    try {
        const SyncPlanSettings settings = LoadSyncPlanSettings(appDb());
        // An unreadable interval leaves the dialog's default; the spin box keeps it within its range.
        minutesBox->setValue(settings.storedMinutes.value_or(kDefaultMinutes));
        downloadStepBox->setChecked(settings.downloadStep);
        uploadStepBox->setChecked(settings.uploadStep);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
}

void SyncPlanSettingsDialog::okClicked() {
    // What the box shows counts as entered. The spin box itself would drop a number outside its
    // range (or an empty box) and silently keep another, so the text is read here: anything but
    // a number of minutes in the range is refused with the rule.
    bool isNumber = false;
    // An empty or non-numeric text leaves isNumber false. A number is in range exactly when
    // clampedMinutes() gives it back unchanged.
    const qint64 typed = minutesBox->cleanText().trimmed().toLongLong(&isNumber);
    if (!isNumber || typed != SyncPlanSettings::clampedMinutes(typed)) {
        showWarning(QStringLiteral("设置失败,同步间隔必须是%1-%2之间的分钟数.")
                        .arg(SyncPlanSettings::kFewestMinutes)
                        .arg(SyncPlanSettings::kMostMinutes));
        minutesBox->setFocus();
        return;
    }
    // The check above has bounded the number by the spin box's own int limits, so the cast loses
    // nothing.
    const int minutes = int(typed);
    try {
        // A failed save returns before accept(), so the seller can press the button again without
        // retyping.
        SaveSyncPlanSettings(appDb(), minutes, downloadStepBox->isChecked(), uploadStepBox->isChecked());
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    showInfo(QStringLiteral("设置同步计划完成,请确认."));
    accept();
}
