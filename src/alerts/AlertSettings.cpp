/*
 * Joins alert settings from two places: switches and numbers are parameters in the store, while a
 * robot's address and secret are one JSON text held by SecretKeeper. ReadAlertSwitches covers the
 * first, ReadRobotAddress the second for one robot, and ReadAlertSettings combines them.
 * WriteAlertSettings splits them again. The robots list follows the order of AllRobotKinds,
 * because robot() finds its entry by position.
 */
#include "alerts/AlertSettings.h"

#include "common/ProgramFolder.h"
#include "store/ParameterStore.h"
#include "taobao/SecretKeeper.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {
// The description is handed over only with EnsureParameter; when that returns false, SetParameter
// replaces the value alone.
void writeParameter(const QSqlDatabase& db, Parameter code, const QString& value, const char* description) {
    if (!EnsureParameter(code, value, QString::fromUtf8(description), db))
        SetParameter(code, value, db);
}

// Text that is no number, or is below `least`, yields the fallback. With fallback 30 and least 0,
// both "" and "-5" give 30, while "0" stays 0.
int wholeNumber(const QString& text, int fallback, int least) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= least ? value : fallback;
}

// The robot's word names both the keeper's entry and the file, so each robot has its own place.
// Changing a word would leave an address kept earlier unfound.
SecretPlace robotPlace(RobotKind kind) {
    return {SecretKeeper::programService() + QStringLiteral(" Alert Robots"), RobotWord(kind),
            ProgramFolder::path() + QStringLiteral("secrets/robot-%1.secret").arg(RobotWord(kind))};
}

} // namespace

QList<RobotSetting> RobotsSwitchedOff() {
    QList<RobotSetting> robots;
    for (RobotKind kind : AllRobotKinds())
        robots.append(RobotSetting{kind, false, {}, {}});
    return robots;
}

// A new kind must be added here and in RobotWord. For a kind missing from this list indexOf gives
// -1, which is no valid position for robot().
const QList<RobotKind>& AllRobotKinds() {
    static const QList<RobotKind> kinds = {RobotKind::WeCom, RobotKind::DingTalk, RobotKind::Feishu,
                                           RobotKind::GenericJson};
    return kinds;
}

QString RobotWord(RobotKind kind) {
    switch (kind) {
    case RobotKind::WeCom: return QStringLiteral("wecom");
    case RobotKind::DingTalk: return QStringLiteral("dingtalk");
    case RobotKind::Feishu: return QStringLiteral("feishu");
    case RobotKind::GenericJson: return QStringLiteral("generic");
    }
    return {};
}

std::optional<RobotKind> RobotFromWord(const QString& word) {
    for (RobotKind kind : AllRobotKinds())
        if (RobotWord(kind) == word)
            return kind;
    return std::nullopt;
}

// Needs `robots` to hold one entry per kind in AllRobotKinds' order, as RobotsSwitchedOff builds
// it.
const RobotSetting& AlertSettings::robot(RobotKind kind) const {
    return robots.at(AllRobotKinds().indexOf(kind));
}

RobotSetting& AlertSettings::robot(RobotKind kind) {
    return robots[AllRobotKinds().indexOf(kind)];
}

AlertSettings ReadAlertSwitches(const QSqlDatabase& db) {
    AlertSettings settings;
    // The tray is on by default, so a parameter never saved must be told apart from a saved "0".
    // pushSummary is off by default and needs no such test.
    if (HasParameter(Parameter::AlertTray, db))
        settings.tray = GetParameter(Parameter::AlertTray, db) == QLatin1String("1");
    // Zero is allowed here and turns folding off, whereas a count of failures in a row starts at
    // 1.
    settings.quietMinutes = wholeNumber(GetParameter(Parameter::AlertQuietMinutes, db), settings.quietMinutes, 0);
    settings.failuresInRow =
        wholeNumber(GetParameter(Parameter::AlertFailuresInRow, db), settings.failuresInRow, 1);
    settings.pushSummary = GetParameter(Parameter::AlertPushSummary, db) == QLatin1String("1");
    // "wecom,feishu" switches on two robots. Unknown words are passed over, so one of them does
    // not cost the rest of the list.
    const QStringList on = GetParameter(Parameter::AlertRobots, db).split(u',', Qt::SkipEmptyParts);
    for (const QString& word : on)
        if (const std::optional<RobotKind> kind = RobotFromWord(word.trimmed()))
            settings.robot(*kind).on = true;
    return settings;
}

std::optional<RobotSetting> ReadRobotAddress(RobotKind kind, QString* problem) {
    const std::optional<QString> kept = SecretKeeper::read(robotPlace(kind), problem);
    if (!kept)
        return std::nullopt;
    // Text that is not a JSON object parses to an empty one, so the address comes out empty and
    // the robot reads as having none.
    const QJsonObject stored = QJsonDocument::fromJson(kept->toUtf8()).object();
    // `on` stays false because the switch lives in the store; take only the address and secret
    // from this result.
    RobotSetting robot{kind, false, stored.value(QStringLiteral("address")).toString(),
                       stored.value(QStringLiteral("secret")).toString()};
    if (robot.address.isEmpty())
        return std::nullopt;
    return robot;
}

AlertSettings ReadAlertSettings(const QSqlDatabase& db, QString* problem) {
    AlertSettings settings = ReadAlertSwitches(db);
    for (RobotSetting& robot : settings.robots) {
        // The reason is fresh for each robot, so one robot's trouble is not reported as another's.
        QString reason;
        if (const std::optional<RobotSetting> kept = ReadRobotAddress(robot.kind, &reason)) {
            robot.address = kept->address;
            robot.secret = kept->secret;
        } else if (robot.on && problem && !reason.isEmpty()) {
            // Only a robot switched on misses its address: the others may simply have none.
            *problem = reason;
        }
    }
    return settings;
}

// Addresses are kept before the parameters are written, so when a SqlError comes from the
// parameters, the addresses have already changed.
QString WriteAlertSettings(const QSqlDatabase& db, const AlertSettings& settings) {
    QStringList on;
    QStringList problems;
    for (const RobotSetting& robot : settings.robots) {
        if (robot.on)
            on << RobotWord(robot.kind);
        // An emptied address removes the signing secret as well, since both are kept in one text.
        if (robot.address.trimmed().isEmpty()) {
            SecretKeeper::forget(robotPlace(robot.kind));
            continue;
        }
        const QJsonObject stored{{QStringLiteral("address"), robot.address.trimmed()},
                                 {QStringLiteral("secret"), robot.secret.trimmed()}};
        const KeptSecret kept = SecretKeeper::keep(
            robotPlace(robot.kind), QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
        // One robot's failure does not stop the rest: the reasons are collected and returned one
        // to a line.
        if (kept.place == KeptSecret::Place::Nowhere)
            problems << QStringLiteral("%1机器人的地址未能保存: %2").arg(RobotKindName(robot.kind), kept.reason);
    }
    writeParameter(db, Parameter::AlertTray, settings.tray ? QStringLiteral("1") : QStringLiteral("0"), "提醒: 托盘气泡");
    writeParameter(db, Parameter::AlertQuietMinutes, QString::number(settings.quietMinutes), "提醒: 同类提醒间隔(分钟)");
    writeParameter(db, Parameter::AlertFailuresInRow, QString::number(settings.failuresInRow), "提醒: 连续失败次数");
    writeParameter(db, Parameter::AlertPushSummary, settings.pushSummary ? QStringLiteral("1") : QStringLiteral("0"),
                   "提醒: 推送摘要");
    writeParameter(db, Parameter::AlertRobots, on.join(u','), "提醒: 启用的机器人");
    return problems.join(u'\n');
}
