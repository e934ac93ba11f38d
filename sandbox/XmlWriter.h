#pragma once
// Writes the platform's XML responses: a declaration, nested elements, escaped text, and the
// gateway's envelope around an API answer.
#include <QByteArray>
#include <QString>
#include <QStringList>

class XmlWriter {
public:
    XmlWriter();
    // Opens <name attributes>; `attributes` is written as given (e.g. list="true").
    void start(const QString& name, const QString& attributes = {});
    void end();
    // <name>text</name>, the text escaped.
    void element(const QString& name, const QString& text);
    // Closes what is still open and returns the UTF-8 document.
    QByteArray finish();
    // Closes what is open inside the root element, then writes what the gateway adds to every API
    // answer: <request_id> as the root's last child, and after the root the comment naming the
    // gateway host ("<!--top…-->").
    QByteArray finishResponse(const QString& requestId);

    // Escapes & < > " ' and leaves out characters XML 1.0 cannot carry.
    static QString escape(const QString& text);

private:
    QString out;
    QStringList open;
};
