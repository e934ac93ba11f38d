#pragma once
// One online update: asks the update server for its version, compares it with the installed
// program file's, downloads the newer file beside it, checks its length, signature and version,
// and renames it over the installed program. Reports what the window shows; asks nothing.
#include "ProgramReplacement.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <memory>

class QNetworkReply;

struct UpdateSettings {
    QString programFolder;   // ends in a separator; the installed program is "Orvello" in it
    QString serverBase;      // "http://host[:port]": the server's paths are fixed below it
    QByteArray publicKey;    // raw Ed25519 key the release files are signed with
    int pauseMs = 500;       // before the first request: the main program must have ended
    int timeoutMs = 30000;   // a request that receives nothing for this long fails
};

// What the window shows at a moment of the run.
struct UpdateDisplay {
    QString headline = QStringLiteral("正在等待执行更新");
    QString status = QStringLiteral("正在更新");
    QString rowContent; // the download's row: what is downloaded
    QString rowStatus;  // and how far it is
    qint64 progressMaximum = 100;
    qint64 progressValue = 0;
    bool progressShown = true;
};

class UpdateRun : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Installed, // the new program is in place
        UpToDate,  // nothing newer on the server
        NoServer,  // the server's version or the file's length could not be had
        Refused,   // the download failed or was not installed; the installed program stays
    };

    explicit UpdateRun(UpdateSettings settings, QObject* parent = nullptr);

    void start();
    // Stops a request in flight; the run ends without an outcome and installs nothing.
    void cancel();
    bool running() const { return isRunning; }
    const UpdateDisplay& display() const { return shown; }
    QString programFile() const { return settings.programFolder + QStringLiteral("Orvello"); }

signals:
    void displayChanged();
    // `message` is what the user is told (empty for Installed).
    void ended(UpdateRun::Outcome outcome, const QString& message);

private:
    QNetworkReply* get(const QString& path, const QByteArray& verb = "GET");
    void askVersion();
    // Whether a request before the download was answered; a failure ends the run as NoServer.
    bool answeredBeforeDownload(QNetworkReply* reply);
    void versionAnswered(QNetworkReply* reply);
    void lengthAnswered(QNetworkReply* reply);
    void startDownload();
    void downloadEnded(QNetworkReply* reply);
    void signatureAnswered(QNetworkReply* reply);
    void finish(Outcome outcome, const QString& message);
    void refuse(const QString& reason);
    QString failureText(QNetworkReply* reply) const;
    void show();

    UpdateSettings settings;
    QNetworkAccessManager network;
    QPointer<QNetworkReply> inFlight;
    std::unique_ptr<ProgramReplacement> replacement;
    UpdateDisplay shown;
    QString serverVersion;
    qint64 announcedLength = -1;
    bool isRunning = false;
    bool cancelled = false;
};
