#pragma once
// Where alerts go and how often ("提醒设置"). The switches live in the store, so the desktop
// program and the unattended runner of one program folder follow the same settings; each robot's
// webhook address and signing secret are secrets (the address carries the robot's token) and go
// to SecretKeeper: the keyring, else an owner-only file, never the store, a log or the pane.
#include "alerts/RobotRequest.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

struct RobotSetting {
    RobotKind kind = RobotKind::GenericJson;
    bool on = false;
    QString address; // the webhook address, with its token
    QString secret;  // 钉钉 and 飞书 signing; empty: unsigned
};

// The four robot kinds in their order, and their stored words ("wecom", "dingtalk", ...).
const QList<RobotKind>& AllRobotKinds();
QString RobotWord(RobotKind kind);
std::optional<RobotKind> RobotFromWord(const QString& word);
// One setting per kind, all switched off and without an address.
QList<RobotSetting> RobotsSwitchedOff();

struct AlertSettings {
    static constexpr int kDefaultQuietMinutes = 30;
    static constexpr int kDefaultFailuresInRow = 3;

    bool tray = true;
    int quietMinutes = kDefaultQuietMinutes;
    int failuresInRow = kDefaultFailuresInRow;
    bool pushSummary = false;
    QList<RobotSetting> robots = RobotsSwitchedOff(); // one per kind, in RobotKind's order

    const RobotSetting& robot(RobotKind kind) const;
    RobotSetting& robot(RobotKind kind);
};

// The settings with each robot's address and secret; a switch never saved reads as its default.
// `problem`, when given, receives why the address of a robot switched on could not be read.
// Throws SqlError.
AlertSettings ReadAlertSettings(const QSqlDatabase& db, QString* problem = nullptr);
// The switches without the secrets (the sends read the addresses when they go). Throws SqlError.
AlertSettings ReadAlertSwitches(const QSqlDatabase& db);
// The robot's address and secret as kept; nothing when none is kept.
std::optional<RobotSetting> ReadRobotAddress(RobotKind kind, QString* problem = nullptr);
// Saves everything; what could not keep a robot's address, for the seller (empty when all was
// kept). Throws SqlError.
QString WriteAlertSettings(const QSqlDatabase& db, const AlertSettings& settings);
