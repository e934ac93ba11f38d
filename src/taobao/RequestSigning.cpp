/*
 * Turns a method name and its parameter lines into a signed form body, and holds the encoders for
 * other queries. BuildSignedRequest collects the common lines and the caller's own, orders them,
 * signs the raw values and only then encodes them. The signature covers the lines in sequence, so
 * the body is written from the same ordered list. What follows the signature in the body is not
 * covered by it.
 */
#include "taobao/RequestSigning.h"

#include "common/Clock.h"
#include "common/DebugLog.h"

#include <QCryptographicHash>
#include <QStringEncoder>
#include <algorithm>

namespace {
const char kHexDigits[] = "0123456789ABCDEF";

void appendPercent(QString& out, uchar byte) {
    out += u'%';
    out += QLatin1Char(kHexDigits[byte >> 4]);
    out += QLatin1Char(kHexDigits[byte & 0x0F]);
}

bool isAsciiLetterOrDigit(uchar c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Cuts at the first "=" as ParameterKey does: "q=a=b" gives "a=b", and a line without "=" has an
// empty value.
QString parameterValue(const QString& line) {
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.mid(eq + 1);
}

// The listing call adds its lines in this order.
const QStringList kFixedListingOrder = {
    QStringLiteral("app_key"),     QStringLiteral("format"),    QStringLiteral("method"),
    QStringLiteral("num"),         QStringLiteral("num_iid"),   QStringLiteral("session"),
    QStringLiteral("sign_method"), QStringLiteral("timestamp"), QStringLiteral("v"),
};
} // namespace

QString ParameterKey(const QString& line) {
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? line : line.left(eq);
}

QStringList OrderParameterLines(const QStringList& lines, ParameterOrder order) {
    QStringList ordered = lines;
    if (order == ParameterOrder::Sorted) {
        // Byte order of the keys alone: comparing whole lines would put "a0=" before "a=".
        std::stable_sort(ordered.begin(), ordered.end(), [](const QString& a, const QString& b) {
            return ParameterKey(a).toUtf8() < ParameterKey(b).toUtf8();
        });
    } else {
        // A key outside the fixed list gets rank 9, one past the last entry, so such lines follow
        // "v" and keep the order they came in, thanks to the stable sort.
        auto rank = [](const QString& line) {
            const qsizetype at = kFixedListingOrder.indexOf(ParameterKey(line));
            return at < 0 ? kFixedListingOrder.size() : at;
        };
        std::stable_sort(ordered.begin(), ordered.end(),
                         [&rank](const QString& a, const QString& b) { return rank(a) < rank(b); });
    }
    return ordered;
}

QString SignParameters(const QStringList& lines, const QString& secret) {
    QString text = secret;
    for (const QString& line : lines) {
        // Only the first "=" is dropped: "q=a=b" is signed as "qa=b". With the secret "S" and the
        // lines "a=1" and "b=2", the digested text is "Sa1b2S".
        const qsizetype eq = line.indexOf(u'=');
        text += eq < 0 ? line : line.left(eq) + line.mid(eq + 1);
    }
    text += secret;
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex())
        .toUpper();
}

QString UrlEncodeParam(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    QString out;
    // Three characters per byte is the worst case, every byte becoming %XX.
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        // Plain char may be signed, and a byte such as 0xE5 would then compare as negative and
        // miss the test for 128 and above.
        const uchar c = uchar(ch);
        if (c >= 128 || c == ' ' || c == '#' || c == '%' || c == '*' || c == '+' || c == '<' || c == '>')
            appendPercent(out, c);
        else
            out += QLatin1Char(ch);
    }
    return out;
}

QString UrlEncodeForm(const QByteArray& bytes) {
    static const QByteArray kKept = "!$'()*-.@_";
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const uchar c = uchar(ch);
        if (isAsciiLetterOrDigit(c) || kKept.contains(ch))
            out += QLatin1Char(ch);
        else if (c == ' ')
            out += u'+';
        else
            appendPercent(out, c);
    }
    return out;
}

QString UrlEncodeForm(const QString& text) {
    QStringEncoder gbk("GBK");
    // Qt may lack a GBK converter on this system; the text is then encoded from its UTF-8 bytes,
    // so the same Chinese character gives different escapes.
    const QByteArray bytes = gbk.isValid() ? QByteArray(gbk.encode(text)) : text.toUtf8();
    return UrlEncodeForm(bytes);
}

QByteArray FormEncodeValue(const QString& value) {
    return value.toUtf8().toPercentEncoding();
}

SignedRequest BuildSignedRequest(const TaobaoSession& session, const QString& method,
                                 const QStringList& ownLines, SessionRule sessionRule, ParameterOrder order) {
    QStringList lines;
    lines << QStringLiteral("method=") + method;
    // WhenKnown leaves the line out altogether for an empty key, while Always sends "session="
    // with nothing after it; the two are signed differently.
    if (sessionRule == SessionRule::Always ||
        (sessionRule == SessionRule::WhenKnown && !session.sessionKey().isEmpty()))
        lines << QStringLiteral("session=") + session.sessionKey();
    lines << QStringLiteral("timestamp=") + Clock::requestTimeText(Clock::now())
          << QStringLiteral("format=xml") << QStringLiteral("app_key=") + session.credentials().appKey
          << QStringLiteral("v=2.0") << QStringLiteral("sign_method=md5");
    lines += ownLines;

    SignedRequest request;
    // Ordering has to come before signing: the digest depends on the sequence of the lines.
    request.lines = OrderParameterLines(lines, order);
    request.sign = SignParameters(request.lines, session.credentials().appSecret);
    for (const QString& line : std::as_const(request.lines)) {
        if (!request.body.isEmpty())
            request.body += '&';
        // Keys go in unencoded, so they must be plain ASCII without reserved characters. A value
        // "a&b" becomes "a%26b" here, although the signature was taken over "a&b".
        request.body += ParameterKey(line).toUtf8() + '=' + FormEncodeValue(parameterValue(line));
    }
    request.body += "&sign=" + request.sign.toLatin1();
    // The relay reads the account and version after the signature; they are not signed.
    if (session.credentials().useRelay)
        request.body += session.accountQuerySuffix().toUtf8();

    const QString bodyText = QString::fromUtf8(request.body);
    // The key is masked first as the body spells it, then in its raw form: a "/" in it stands as
    // "%2F" in the body, so a search for the raw key alone would miss it. With an empty key there
    // is nothing to search for.
    request.debugBody =
        session.sessionKey().isEmpty()
            ? bodyText
            : maskSessionKey(
                  maskSessionKey(bodyText, QString::fromLatin1(FormEncodeValue(session.sessionKey()))),
                  session.sessionKey());
    request.url = session.credentials().gatewayUrl;
    request.referer = session.credentials().gatewayReferer;
    return request;
}
