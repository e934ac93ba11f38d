#pragma once
// The vendor's short notice: downloaded once per run into the tips file, and shown from the file
// the previous run left (the download of this run has not finished when the window shows it).
#include <QNetworkAccessManager>
#include <QObject>

class VendorNotice : public QObject {
    Q_OBJECT
public:
    explicit VendorNotice(QObject* parent = nullptr);

    static constexpr int kDelayMs = 100;
    static constexpr int kTimeoutMs = 60000;
    // The notice's address below the vendor's service base.
    static QString addressFor(const QString& serviceBase);
    // The first line of `tipsFile`; empty when there is none or it cannot be read.
    static QString readNotice(const QString& tipsFile);

    // Downloads the notice into `tipsFile` (the answer and a line break, replacing the file).
    // Every failure is ignored and leaves the file as it was.
    void download(const QString& serviceBase, const QString& tipsFile);

signals:
    // The download ended (written or not); for tests.
    void downloadEnded(bool written);

private:
    QNetworkAccessManager network;
};
