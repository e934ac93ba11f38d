/*
 * Prints each event as one line and flushes it, so that a program reading the output through a
 * pipe gets it at once. Message boxes arrive through RunnerDialogs::message(), which prints them
 * the same way and answers without waiting for anyone.
 */
#include "RunnerOutput.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTextStream>
#include <cstdio>

void RunnerOutput::event(const QString& name, const QString& text, const QJsonObject& fields) {
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QByteArray line;
    if (json) {
        // The three common keys go in after the fields, so they replace a field of the same name.
        // Compact JSON escapes line breaks inside a text, which keeps the object on one line.
        QJsonObject object = fields;
        object.insert(QStringLiteral("time"), time);
        object.insert(QStringLiteral("event"), name);
        object.insert(QStringLiteral("text"), text);
        line = QJsonDocument(object).toJson(QJsonDocument::Compact);
    } else {
        // Captions use "\r\n" between their lines; a progress line stays one line.
        QString flat = text;
        // The pair goes first; otherwise "a\r\nb" would keep its "\r".
        flat.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        flat.replace(u'\n', u' ');
        line = (time + u' ' + flat).toUtf8();
    }
    line += '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

DialogAnswer RunnerDialogs::message(const QString& caption, DialogIcon icon, const QString& text,
                                    DialogButtons buttons) {
    const bool problemText = icon == DialogIcon::Error || icon == DialogIcon::Warning;
    // An information message leaves the remembered problem as it is.
    if (problemText)
        problem = text;
    const QString level = icon == DialogIcon::Error     ? QStringLiteral("error")
                          : icon == DialogIcon::Warning ? QStringLiteral("warning")
                                                        : QStringLiteral("info");
    output.event(QStringLiteral("message"), text,
                 {{QStringLiteral("level"), level}, {QStringLiteral("caption"), caption}});
    if (buttons == DialogButtons::Ok)
        return DialogAnswer::Ok;
    return buttons == DialogButtons::YesNo || buttons == DialogButtons::YesNoSafe ? DialogAnswer::No
                                                                                   : DialogAnswer::Cancel;
}
