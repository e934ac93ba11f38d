/*
 * Edits the alert settings: the tray balloon, one row per robot kind, and the rules on when to
 * send. load() fills the widgets from the store, and shown() turns them back into an AlertSettings
 * value. OK checks that value and writes it, while a robot's test button sends a message with it
 * without saving, so an address can be tried before it is kept. The widgets of each robot are
 * found through `rows`, keyed by the kind as an int.
 */
#include "alerts/ui/AlertSettingsDialog.h"

#include "alerts/AlertCenter.h"
#include "common/Clock.h"
#include "common/Dialogs.h"
#include "store/Database.h"
#include "store/SqlRun.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The kinds for which BuildRobotRequest() uses the secret. Other rows get no secret field, so code
// reading a row has to test `row.secret` first.
bool signs(RobotKind kind) {
    return kind == RobotKind::DingTalk || kind == RobotKind::Feishu;
}

// Placeholder text only: it shows the expected form while the field is empty and is never read
// back as an address.
QString addressHint(RobotKind kind) {
    switch (kind) {
    case RobotKind::WeCom: return QStringLiteral("https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=...");
    case RobotKind::DingTalk: return QStringLiteral("https://oapi.dingtalk.com/robot/send?access_token=...");
    case RobotKind::Feishu: return QStringLiteral("https://open.feishu.cn/open-apis/bot/v2/hook/...");
    case RobotKind::GenericJson: return QStringLiteral("https://... (接收 JSON 的地址)");
    }
    return {};
}
} // namespace

AlertSettingsDialog::AlertSettingsDialog(AlertCenter& center, QWidget* parent) : QDialog(parent), alerts(center) {
    setObjectName(QStringLiteral("AlertSettingsDialog"));
    setWindowTitle(QStringLiteral("提醒设置"));
    auto* layout = new QVBoxLayout(this);

    auto* desktop = new QGroupBox(QStringLiteral("桌面"), this);
    auto* desktopColumn = new QVBoxLayout(desktop);
    trayBox = new QCheckBox(QStringLiteral("在托盘图标上弹出提醒"), desktop);
    trayBox->setObjectName(QStringLiteral("trayBox"));
    desktopColumn->addWidget(trayBox);
    desktopColumn->addWidget(new QLabel(QStringLiteral("提醒总会记入\"提醒\"列表 (文件菜单)."), desktop));
    layout->addWidget(desktop);

    auto* robots = new QGroupBox(QStringLiteral("群机器人 (Webhook)"), this);
    auto* grid = new QGridLayout(robots);
    grid->addWidget(new QLabel(QStringLiteral("Webhook 地址"), robots), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("加签密钥 (可选)"), robots), 0, 2);
    int line = 1;
    for (RobotKind kind : AllRobotKinds()) {
        RobotRow row;
        row.on = new QCheckBox(RobotKindName(kind), robots);
        row.on->setObjectName(RobotWord(kind) + QStringLiteral("On"));
        row.address = new QLineEdit(robots);
        row.address->setObjectName(RobotWord(kind) + QStringLiteral("Address"));
        row.address->setPlaceholderText(addressHint(kind));
        row.address->setMinimumWidth(360);
        grid->addWidget(row.on, line, 0);
        grid->addWidget(row.address, line, 1);
        if (signs(kind)) {
            row.secret = new QLineEdit(robots);
            row.secret->setObjectName(RobotWord(kind) + QStringLiteral("Secret"));
            row.secret->setEchoMode(QLineEdit::Password);
            row.secret->setPlaceholderText(QStringLiteral("SEC..."));
            grid->addWidget(row.secret, line, 2);
        }
        row.test = new QPushButton(QStringLiteral("测试"), robots);
        row.test->setObjectName(RobotWord(kind) + QStringLiteral("Test"));
        // Buttons in a QDialog take over the Enter key while they have the focus; with this off,
        // Enter stays with the OK button.
        row.test->setAutoDefault(false);
        grid->addWidget(row.test, line, 3);
        // `kind` is captured by value, as the loop variable is gone by the time of a click.
        connect(row.test, &QPushButton::clicked, this, [this, kind] { testClicked(kind); });
        // Stored once all its pointers are set: the map keeps a copy, so a later change to `row`
        // would not reach it.
        rows.insert(int(kind), row);
        ++line;
    }
    auto* keptNote = new QLabel(QStringLiteral("地址和密钥保存在系统钥匙串 (没有钥匙串时保存在只有本用户可读的文件中)."), robots);
    keptNote->setWordWrap(true);
    // `line` is now one past the last robot, so the note sits below them, across all four columns.
    grid->addWidget(keptNote, line, 0, 1, 4);
    layout->addWidget(robots);

    auto* rules = new QGroupBox(QStringLiteral("规则"), this);
    auto* rulesGrid = new QGridLayout(rules);
    quietBox = new QSpinBox(rules);
    quietBox->setObjectName(QStringLiteral("quietBox"));
    // From no interval up to one day, 24 * 60 = 1440 minutes.
    quietBox->setRange(0, 24 * 60);
    quietBox->setSuffix(QStringLiteral(" 分钟"));
    rulesGrid->addWidget(new QLabel(QStringLiteral("同一店铺的同类提醒, 间隔内只发送一次:"), rules), 0, 0);
    rulesGrid->addWidget(quietBox, 0, 1);
    failuresBox = new QSpinBox(rules);
    failuresBox->setObjectName(QStringLiteral("failuresBox"));
    // Starts at 1: an alert needs at least one failed cycle.
    failuresBox->setRange(1, 100);
    failuresBox->setSuffix(QStringLiteral(" 次"));
    rulesGrid->addWidget(new QLabel(QStringLiteral("同步连续失败多少次后提醒:"), rules), 1, 0);
    rulesGrid->addWidget(failuresBox, 1, 1);
    summaryBox = new QCheckBox(QStringLiteral("每次同步推送了库存后发送摘要 (推送了多少SKU, 多少变为 0)"), rules);
    summaryBox->setObjectName(QStringLiteral("summaryBox"));
    rulesGrid->addWidget(summaryBox, 2, 0, 1, 3);
    rulesGrid->setColumnStretch(2, 1); // the numbers keep their own width
    layout->addWidget(rules);

    auto* buttons = new QHBoxLayout;
    okButton = new QPushButton(QStringLiteral("确定"), this);
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("取消"), this);
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, this, &AlertSettingsDialog::okClicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Last, because it writes into the widgets made above.
    load();
}

// Trouble comes in two forms. A database error is shown and leaves the widgets as they were built.
// A `problem` with the saved robot addresses does not stop the loading: the settings that were
// read are filled in first, then the warning appears.
void AlertSettingsDialog::load() {
    QString problem;
    AlertSettings settings;
    try {
        settings = ReadAlertSettings(appDb(), &problem);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    trayBox->setChecked(settings.tray);
    // A spin box clamps to its range, so a stored 2000 would show as 1440 and be saved that way on
    // OK. The same goes for the failure count.
    quietBox->setValue(settings.quietMinutes);
    failuresBox->setValue(settings.failuresInRow);
    summaryBox->setChecked(settings.pushSummary);
    for (const RobotSetting& robot : std::as_const(settings.robots)) {
        // A copy of the row, but its pointers lead to the real widgets. Each kind in the settings
        // must have a row from AllRobotKinds(), since value() gives a default-made one for an
        // unknown key.
        const RobotRow row = rows.value(int(robot.kind));
        row.on->setChecked(robot.on);
        row.address->setText(robot.address);
        if (row.secret)
            row.secret->setText(robot.secret);
    }
    if (!problem.isEmpty())
        showWarning(QStringLiteral("无法读取保存的机器人地址: ") + problem);
}

// The settings as the widgets show them now, saved or not; both OK and the test buttons start from
// here.
AlertSettings AlertSettingsDialog::shown() const {
    AlertSettings settings;
    settings.tray = trayBox->isChecked();
    settings.quietMinutes = quietBox->value();
    settings.failuresInRow = failuresBox->value();
    settings.pushSummary = summaryBox->isChecked();
    for (RobotKind kind : AllRobotKinds()) {
        const RobotRow row = rows.value(int(kind));
        // Trimmed because a space pasted along with an address would fail the strict parsing in
        // rowProblem(). Kinds without a secret field get an empty secret.
        settings.robot(kind) = {kind, row.on->isChecked(), row.address->text().trimmed(),
                                row.secret ? row.secret->text().trimmed() : QString()};
    }
    return settings;
}

QString AlertSettingsDialog::rowProblem(const RobotSetting& robot) const {
    const QUrl address(robot.address, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (robot.address.isEmpty() || !address.isValid() || address.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return QStringLiteral("请填写%1机器人的 Webhook 地址 (以 https:// 或 http:// 开头).").arg(RobotKindName(robot.kind));
    return {};
}

// Checks all robots before writing, so one bad address keeps the whole form from being saved. It
// stops at the first problem and puts the cursor into that field.
void AlertSettingsDialog::okClicked() {
    const AlertSettings settings = shown();
    for (const RobotSetting& robot : settings.robots) {
        // A robot that is off may stay empty. If it has an address, that is checked even so,
        // because it is saved with the rest.
        if (!robot.on && robot.address.isEmpty())
            continue;
        if (const QString problem = rowProblem(robot); !problem.isEmpty()) {
            showWarning(problem);
            rows.value(int(robot.kind)).address->setFocus();
            return;
        }
    }
    QString notKept;
    try {
        notKept = WriteAlertSettings(appDb(), settings);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    // Not an exception but a text saying what could not be kept. The window stays open with the
    // entries still in it.
    if (!notKept.isEmpty()) {
        showWarning(notKept);
        return;
    }
    accept();
}

// Sends to the address on screen, whether or not the robot is switched on.
void AlertSettingsDialog::testClicked(RobotKind kind) {
    const RobotSetting robot = shown().robot(kind);
    if (const QString problem = rowProblem(robot); !problem.isEmpty()) {
        showWarning(problem);
        return;
    }
    Alert test;
    // Built by hand rather than through AlertStore::record(), so this code adds nothing to the
    // alert list. The account stays empty, as the test belongs to no shop.
    test.draft = {AlertKind::Test, {}, QStringLiteral("测试消息"),
                  QStringLiteral("收到这条消息, 说明提醒可以送达这个群."), 0};
    test.raised = Clock::now();
    QPushButton* button = rows.value(int(kind)).test;
    // Disabled until the answer comes, so each robot has at most one test under way from this
    // window; the other rows stay usable.
    button->setEnabled(false);
    button->setText(QStringLiteral("发送中..."));
    // The window may be closed before the robot answers.
    QPointer<QPushButton> guard(button);
    // The callback captures no `this`, only the kind and the guarded button. Once the window and
    // its buttons are deleted, the guard is null and the answer is dropped without a message.
    alerts.delivery().sendNow(robot, test, [kind, button = guard](const RobotAnswer& answer) {
        if (!button)
            return;
        button->setEnabled(true);
        button->setText(QStringLiteral("测试"));
        if (answer.delivered)
            showInfo(QStringLiteral("测试消息已送达%1机器人.").arg(RobotKindName(kind)));
        else
            showWarning(QStringLiteral("测试消息未送达: ") + answer.reason);
    });
}
