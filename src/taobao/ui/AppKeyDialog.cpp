/*
 * Builds the form for the application pair, the relay and the retry option, and keeps the stored
 * row, the controls and the session in step. Each show event reads the row from the database into
 * the controls. OK goes the other way: the controls become a row, a custom pair is validated, the
 * row is saved, and after that the session gets credentials built from it. A step that fails shows
 * a message and leaves both the dialog open and the session as it was. Cancel rejects without
 * writing anything.
 */
#include "taobao/ui/AppKeyDialog.h"

#include "common/Dialogs.h"
#include "common/AppSettings.h"
#include "store/Database.h"
#include "store/SqlRun.h"
#include "taobao/AppKeySettings.h"
#include "taobao/TaobaoSession.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
QLabel* linkLabel(const QString& text, const char* settingKey, QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()), parent);
    // The address is read at the click, so a setting changed while the dialog is open still
    // counts. The lambda keeps the bare pointer, so `settingKey` must outlive the label, as a
    // constant does. The "#" target merely makes the text clickable.
    QObject::connect(label, &QLabel::linkActivated, label,
                     [settingKey] { QDesktopServices::openUrl(QUrl(AppSettings::value(settingKey))); });
    return label;
}
} // namespace

AppKeyDialog::AppKeyDialog(TaobaoSession& session, QWidget* parent) : QDialog(parent), session(session) {
    setWindowTitle(QStringLiteral("配置淘宝授权证书"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    customPair = new QCheckBox(QStringLiteral("自定义淘宝授权应用证书"), this);
    layout->addWidget(customPair);
    auto* grid = new QGridLayout;
    appKey = new QLineEdit(this);
    appSecret = new QLineEdit(this);
    // Pasted from the platform's console, never shown.
    appSecret->setEchoMode(QLineEdit::Password);
    grid->addWidget(new QLabel(QStringLiteral("App Key:"), this), 0, 0);
    grid->addWidget(appKey, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("App Secret:"), this), 1, 0);
    grid->addWidget(appSecret, 1, 1);
    layout->addLayout(grid);
    layout->addWidget(linkLabel(QStringLiteral("了解淘宝开放平台"), Setting::PlatformHomeUrl, this));

    auto* group = new QGroupBox(QStringLiteral("岚雀淘宝授权证书配置"), this);
    auto* groupLayout = new QVBoxLayout(group);
    builtIn1 = new QRadioButton(QStringLiteral("使用岚雀淘授权证书.1"), group);
    // These checked defaults are what the user sees when no row has been stored yet, because
    // loading then returns before it touches a control.
    builtIn1->setChecked(true);
    builtIn2 = new QRadioButton(QStringLiteral("使用岚雀淘授权证书.2"), group);
    useRelay = new QCheckBox(QStringLiteral("使用淘宝聚石塔服务器(附加收费项)"), group);
    useRelay->setStyleSheet(QStringLiteral("color: red;"));
    useRelay->setChecked(true);
    relayAddress = new QLineEdit(group);
    relayAddress->setMaxLength(64);
    retry = new QCheckBox(QStringLiteral("调用淘宝API时，如调用失败启用重试功能"), group);
    retry->setStyleSheet(QStringLiteral("color: navy;"));
    groupLayout->addWidget(builtIn1);
    groupLayout->addWidget(builtIn2);
    groupLayout->addWidget(useRelay);
    groupLayout->addWidget(linkLabel(QStringLiteral("了解淘宝聚石塔"), Setting::CloudServiceUrl, group));
    auto* relayRow = new QHBoxLayout;
    relayRow->addWidget(new QLabel(QStringLiteral("塔服务器地址:"), group));
    relayRow->addWidget(relayAddress);
    groupLayout->addLayout(relayRow);
    groupLayout->addWidget(retry);
    layout->addWidget(group);

    auto* buttons = new QHBoxLayout;
    okButton = new QPushButton(QStringLiteral("确定"), this);
    cancelButton = new QPushButton(QStringLiteral("取消"), this);
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);

    // clicked() fires for the user's click but not for setChecked(), so loadFromStore() has to
    // call customClicked() itself after it sets the box.
    connect(customPair, &QCheckBox::clicked, this, &AppKeyDialog::customClicked);
    connect(okButton, &QPushButton::clicked, this, &AppKeyDialog::okClicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    setFixedWidth(420);
}

void AppKeyDialog::showEvent(QShowEvent* event) {
    loadFromStore();
    QDialog::showEvent(event);
}

void AppKeyDialog::loadFromStore() {
    try {
        QString secretProblem;
        const std::optional<AppKeyRow> row = readAppKeyRow(appDb(), &secretProblem);
        if (!row)
            return;
        // A problem with the secret is reported but does not stop the load: the remaining fields
        // are still filled from the row.
        if (!secretProblem.isEmpty())
            showWarning(secretProblem);
        customPair->setChecked(row->custom);
        appKey->setText(row->appKey);
        appSecret->setText(row->appSecret);
        useRelay->setChecked(row->useRelay);
        retry->setChecked(row->retry);
        // A selectKey other than 0 or 1 leaves the radio buttons as they stand.
        if (row->selectKey == 0)
            builtIn1->setChecked(true);
        else if (row->selectKey == 1)
            builtIn2->setChecked(true);
        relayAddress->setText(row->relayAddress);
        customClicked();
    } catch (const SqlError& e) {
        // The read throws before any control is set, so after this message the dialog still opens,
        // with the values it held before.
        showUnexpectedError(e.text());
    }
}

// The typed pair and the two built-in choices exclude each other: one side is enabled exactly when
// the other is not. The relay and retry controls apply to both and stay enabled.
void AppKeyDialog::customClicked() {
    const bool custom = customPair->isChecked();
    appKey->setEnabled(custom);
    appSecret->setEnabled(custom);
    builtIn1->setEnabled(!custom);
    builtIn2->setEnabled(!custom);
}

void AppKeyDialog::okClicked() {
    AppKeyRow row;
    row.custom = customPair->isChecked();
    // Trimmed because a pasted value easily brings blanks or a line end with it. Validation and
    // storage both see the trimmed text.
    row.appKey = appKey->text().trimmed();
    row.appSecret = appSecret->text().trimmed();
    row.selectKey = builtIn1->isChecked() ? 0 : 1;
    row.useRelay = useRelay->isChecked();
    row.retry = retry->isChecked();
    row.relayAddress = relayAddress->text().trimmed();
    // A pair that is not in use is not validated, so half-filled fields do not block the choice of
    // a built-in one. They still go into the row.
    if (row.custom) {
        int field = 0;
        const QString problem = validateCustomPair(row.appKey, row.appSecret, &field);
        if (!problem.isEmpty()) {
            showWarning(problem);
            (field == 0 ? appKey : appSecret)->setFocus();
            return;
        }
    }
    try {
        // A non-empty result is a message for the user, not success: the dialog stays open at the
        // secret and the session keeps its old credentials.
        if (const QString unkept = saveAppKeyRow(appDb(), row); !unkept.isEmpty()) {
            showWarning(unkept);
            appSecret->setFocus();
            return;
        }
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    showInfo(QStringLiteral("配置完成,请确认"));
    // Reached only after a successful save, so a failed one cannot leave the session running on
    // settings that were not stored. The new credentials start from the session's present ones,
    // with the row applied on top.
    session.setCredentials(withAppKeyRow(session.credentials(), row));
    accept();
}
