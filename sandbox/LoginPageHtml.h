#pragma once
// The HTML of the login and container pages. Texts the program looks for appear exactly as the
// marketplace's pages carried them: the login frame's markup, the element names of the login form,
// the phone-check and consent wording, "error_description", and the plain-text result
// "<PRE>…top_session=KEY&…</PRE>".
#include <QByteArray>
#include <QString>

namespace LoginPageHtml {
// The container page of a visitor who is not logged in: the login page in its frame.
QByteArray containerWithLoginFrame(const QString& appKey, const QString& loginFrameAddress);
// The login form; with `askCaptcha` it carries `message` and asks for the captcha.
QByteArray loginForm(const QString& redirectUrl, const QString& userName, bool askCaptcha,
                     const QString& message, const QString& captchaCode);
// The form fields that bring a confirmation back to the container it came from.
struct Return {
    QString appKey;
    QString scope;
    QString ticket;
};
QByteArray phoneCheck(const Return& back, const QString& message);
QByteArray consent(const Return& back);
QByteArray containerError(const QString& error, const QString& description);
// The plain-text result; without a session key its "top_session=" part is left out.
QByteArray result(const QString& appKey, const QString& nick, const QString& sessionKey, bool withSession);
} // namespace LoginPageHtml
