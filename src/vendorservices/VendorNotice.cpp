/*
 * Fetches a notice into a local file and reads its first line back. The two halves meet only in
 * that file: readNotice() returns what an earlier download left there, while download() works
 * later in the background and reports through downloadEnded whether the file was replaced.
 */
#include "vendorservices/VendorNotice.h"

#include <QFile>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>

VendorNotice::VendorNotice(QObject* parent) : QObject(parent) {}

QString VendorNotice::addressFor(const QString& serviceBase) {
    return serviceBase.endsWith(u'/') ? serviceBase + QStringLiteral("ORVTIPS.asp")
                                      : serviceBase + QStringLiteral("/ORVTIPS.asp");
}

QString VendorNotice::readNotice(const QString& tipsFile) {
    QFile file(tipsFile);
    // No readable file simply means an empty notice.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readLine()).trimmed();
}

void VendorNotice::download(const QString& serviceBase, const QString& tipsFile) {
    // With `this` as context, the call is dropped if the object is destroyed during the delay.
    QTimer::singleShot(kDelayMs, this, [this, serviceBase, tipsFile] {
        QNetworkRequest request{QUrl(addressFor(serviceBase))};
        request.setTransferTimeout(kTimeoutMs);
        QNetworkReply* reply = network.get(request);
        connect(reply, &QNetworkReply::finished, this, [this, reply, tipsFile] {
            reply->deleteLater();
            bool written = false;
            if (reply->error() == QNetworkReply::NoError) {
                // Whole or not at all: the next start reads either the old notice or the new one.
                QSaveFile file(tipsFile);
                if (file.open(QIODevice::WriteOnly)) {
                    file.write(reply->readAll() + '\n');
                    // Only commit() replaces the old file; after a failed request, open or commit
                    // it stays as it was and `written` is false.
                    written = file.commit();
                }
            }
            emit downloadEnded(written);
        });
    });
}
