/*
 * Shows the plan's interval and step choices in a fixed-size form and writes them back to the
 * store. The controls are filled from the store at each showing, before the dialog is centred on
 * its parent. The spin box itself keeps the interval within its limits, so confirming has no
 * refusal of its own: it settles the typed text, saves and closes. Only a store error keeps the
 * dialog open at that point.
 */
#include "syncplan/ui/TfrmSyncConfig.h"

#include "app/Dialogs.h"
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
// These limits are handed to the spin box, which applies them both to typed numbers and to a
// stored one.
constexpr int kFewestMinutes = 5;
constexpr int kMostMinutes = 100;
constexpr int kDefaultMinutes = 10;
} // namespace

TfrmSyncConfig::TfrmSyncConfig(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmSyncConfig"));
    setWindowTitle(QStringLiteral("设置同步计划"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    // Passing the dialog makes this its top-level layout, which is what lets the size constraint
    // below fix the size of the window itself.
    auto* layout = new QVBoxLayout(this);
    // The dialog keeps the size its contents need; it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* timeGroup = new QGroupBox(QStringLiteral("设置同步时间及频率"), this);
    auto* timeRow = new QHBoxLayout(timeGroup);
    _Minute = new QSpinBox(timeGroup);
    _Minute->setObjectName(QStringLiteral("_Minute"));
    // The limits come first, because setValue() clamps to the range set at that moment.
    _Minute->setRange(kFewestMinutes, kMostMinutes);
    _Minute->setValue(kDefaultMinutes);
    _Minute->setMinimumWidth(90);
    timeRow->addWidget(new QLabel(QStringLiteral("每隔"), timeGroup));
    timeRow->addWidget(_Minute);
    timeRow->addWidget(new QLabel(QStringLiteral("分钟,同步一次"), timeGroup));
    timeRow->addStretch();
    layout->addWidget(timeGroup);

    auto* stepGroup = new QGroupBox(QStringLiteral("选择同步项"), this);
    auto* stepColumn = new QVBoxLayout(stepGroup);
    _chkDownloadSource = new QCheckBox(QStringLiteral("下载源宝贝库存数据"), stepGroup);
    _chkDownloadSource->setObjectName(QStringLiteral("_chkDownloadSource"));
    _chkDownloadSource->setChecked(true);
    _chkUploadObject = new QCheckBox(QStringLiteral("上传库存到目标店铺"), stepGroup);
    _chkUploadObject->setObjectName(QStringLiteral("_chkUploadObject"));
    _chkUploadObject->setChecked(true);
    stepColumn->addWidget(_chkDownloadSource);
    stepColumn->addWidget(_chkUploadObject);
    layout->addWidget(stepGroup);

    auto* buttons = new QHBoxLayout;
    okButton = new QPushButton(QStringLiteral("确定"), this);
    okButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("取消"), this);
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, &TfrmSyncConfig::okClicked);
    // Esc rejects a QDialog as well.
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Filling comes first, so old entries are not shown again. Centring comes last, because the base
// handler may choose a position of its own.
void TfrmSyncConfig::showEvent(QShowEvent* event) {
    loadFromStore();
    QDialog::showEvent(event);
    centreOnParent();
}

// Without a parent the dialog stays where it was placed. Otherwise half of its framed size is
// taken off the parent's centre: with the centre at 500,400 and a frame of 300 by 200, the corner
// goes to 350,300.
void TfrmSyncConfig::centreOnParent() {
    QWidget* owner = parentWidget();
    if (!owner)
        return;
    const QRect area = owner->frameGeometry();
    move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
}

// A stored interval of 3 shows as 5 and one of 250 as 100, since setValue() clamps. If the read
// throws, no control has been touched yet.
void TfrmSyncConfig::loadFromStore() {
    try {
        const SyncPlanSettings settings = LoadSyncPlanSettings(appDb());
        // An unreadable interval leaves the dialog's default; the spin box keeps it within its range.
        _Minute->setValue(settings.storedMinutes.value_or(kDefaultMinutes));
        _chkDownloadSource->setChecked(settings.downloadStep);
        _chkUploadObject->setChecked(settings.uploadStep);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
}

// By default the spin box answers an unacceptable text by going back to its previous value: with
// 10 in the box, typing 3 and confirming saves 10.
void TfrmSyncConfig::okClicked() {
    // A number still being typed counts as entered.
    _Minute->interpretText();
    try {
        SaveSyncPlanSettings(appDb(), _Minute->value(), _chkDownloadSource->isChecked(),
                             _chkUploadObject->isChecked());
    } catch (const SqlError& e) {
        // Returning here skips accept(), so the entries stay on screen for another try.
        showUnexpectedError(e.text());
        return;
    }
    showInfo(QStringLiteral("设置同步计划完成,请确认."));
    accept();
}
