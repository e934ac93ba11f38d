#pragma once
// A request body that can be read only once. QNetworkAccessManager sends a request again by itself
// when the connection closes before any byte of the answer, which it does by rewinding the body;
// this body refuses to be rewound once reading began, so such a silent second send fails with
// QNetworkReply::ContentReSendError instead of reaching the server twice.
#include <QByteArray>
#include <QIODevice>

class SingleSendBody : public QIODevice {
    Q_OBJECT
public:
    explicit SingleSendBody(QByteArray data, QObject* parent = nullptr);

    bool isSequential() const override { return false; }
    qint64 size() const override { return data.size(); }
    bool seek(qint64 pos) override;
    bool reset() override { return seek(0); }
    bool atEnd() const override { return readTo >= data.size(); }

protected:
    qint64 readData(char* out, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data;
    qint64 readTo = 0;  // where the next read starts
    bool begun = false; // a byte was read: no way back
};
