#pragma once
// Sends the outbox's due sends to the chat robots, one request each, and keeps in the store what
// each robot answered: delivered, or tried again later with a growing delay (AlertStore). The
// robot's address and secret are read when the send goes, so a corrected secret reaches the
// alerts still waiting.
//
// An alert the store could not take (the store itself is the trouble) is sent from memory,
// with the same delays, while the program runs.
#include "alerts/Alert.h"
#include "alerts/AlertSettings.h"
#include "alerts/AlertStore.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QSqlDatabase>
#include <QTimer>
#include <functional>

class QNetworkReply;

class AlertDelivery : public QObject {
    Q_OBJECT
public:
    explicit AlertDelivery(QSqlDatabase db, QObject* parent = nullptr);

    // Sends what is due now and waits for the next due send.
    void deliverDue();
    // Sends `alert`, which is in no store, to `robots`.
    void deliverUnstored(const Alert& alert, const QList<RobotKind>& robots);
    // One message to `robot` now, outside the outbox (the settings window's test); `answered`
    // gets what the robot said.
    void sendNow(const RobotSetting& robot, const Alert& alert, std::function<void(RobotAnswer)> answered);
    // No request in flight.
    bool idle() const { return inFlight == 0; }

signals:
    // A send ended: delivered, or not with the robot's reason.
    void sent(qint64 alertId, RobotKind robot, bool delivered, const QString& reason);
    // The last request in flight ended.
    void becameIdle();

private:
    struct MemorySend {
        Alert alert;
        RobotKind robot;
        int attempts = 0;
        qint64 dueMs = 0;
    };
    void post(const RobotSetting& robot, const Alert& alert, std::function<void(RobotAnswer)> answered);
    void storedSendEnded(const AlertSend& send, const Alert& alert, const RobotAnswer& answer);
    void memorySendEnded(MemorySend send, const RobotAnswer& answer);
    void scheduleNext();
    void requestEnded();

    QSqlDatabase db;
    QNetworkAccessManager network;
    QTimer nextDue;
    QList<MemorySend> unstored;
    int inFlight = 0;
};

// The generic robot's body: the alert's fields as JSON.
QJsonObject AlertJson(const Alert& alert);
