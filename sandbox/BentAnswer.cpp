/*
 * Distorts a finished success answer by editing its XML as text, according to the fault kind.
 * Error answers and kinds without a case here come back as they were. The value faults all go
 * through replaceTexts, which rewrites the text of one named element wherever it occurs.
 */
#include "BentAnswer.h"

#include <QRegularExpression>
#include <functional>
#include <QString>

namespace {
// Every element `name`'s text passed through `change`.
QString replaceTexts(QString xml, const QString& name, const std::function<QString(const QString&)>& change) {
    // Matches only elements without attributes or children. The full name must fit, so "num"
    // leaves num_iid alone.
    const QRegularExpression element(QStringLiteral("<%1>([^<]*)</%1>").arg(name));
    QString out;
    qsizetype last = 0;
    for (const QRegularExpressionMatch& m : element.globalMatch(xml)) {
        out += xml.mid(last, m.capturedStart() - last);
        out += QStringLiteral("<%1>%2</%1>").arg(name, change(m.captured(1)));
        last = m.capturedEnd();
    }
    return out + xml.mid(last);
}

// "1001" becomes "1002"; an id that is not a number gets a 1 appended, so "abc" becomes "abc1".
QString plusOne(const QString& id) {
    bool ok = false;
    const qint64 value = id.toLongLong(&ok);
    return ok ? QString::number(value + 1) : id + u'1';
}
} // namespace

QByteArray BendAnswer(const QByteArray& answer, Fault::Kind kind) {
    QString xml = QString::fromUtf8(answer);
    if (xml.contains(QLatin1String("<error_response>")))
        return answer;
    switch (kind) {
    case Fault::Kind::EmptyAnswer: {
        // The first element whose name ends in _response is taken as the root and kept as a single
        // empty element.
        const QRegularExpressionMatch root = QRegularExpression(QStringLiteral("<([a-z_]+_response)>")).match(xml);
        return root.hasMatch() ? QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?><%1/>")
                                     .arg(root.captured(1))
                                     .toUtf8()
                               : answer;
    }
    case Fault::Kind::OtherItem:
        return replaceTexts(xml, QStringLiteral("num_iid"), plusOne).toUtf8();
    case Fault::Kind::OtherValue:
        // Quantities 3 more, prices a yuan more.
        xml = replaceTexts(xml, QStringLiteral("num"), [](const QString& t) { return QString::number(t.toLongLong() + 3); });
        xml = replaceTexts(xml, QStringLiteral("quantity"),
                           [](const QString& t) { return QString::number(t.toLongLong() + 3); });
        // "59.00" becomes "60.00"; two decimals are kept so the result still looks like a price.
        xml = replaceTexts(xml, QStringLiteral("price"),
                           [](const QString& t) { return QString::number(t.toDouble() + 1.0, 'f', 2); });
        return xml.toUtf8();
    default:
        return answer;
    }
}
