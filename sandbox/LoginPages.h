#pragma once
// The marketplace's member login page and authorization container, as an embedded browser meets
// them (sandbox/README.md, "Login pages and the authorization container"):
//
//   GET  /container?appkey=K[&scope=S]   not logged in: a page with the login frame; logged in: the
//                                        account's next step (phone check, consent, an error) or the
//                                        plain-text result with its session key
//   GET  /member/login.jhtml             the login form
//   POST /member/login.jhtml             right name and password: a session cookie and a redirect back
//                                        to the container; otherwise the form again, asking a captcha
//   POST /container/phone-check          the phone check passed: back to the container
//   POST /container/consent              the user agreed: back to the container
//
// The other loopback name serves as the alternate container: "localhost" when pages are asked for at
// 127.0.0.1, and the reverse.
#include "Catalogue.h"
#include "HttpTypes.h"

#include <QHash>
#include <QSet>
#include <QStringList>

// Values of an account's "login" field.
QStringList loginBehaviours();
bool isLoginBehaviour(const QString& value); // empty counts as "plain"

class LoginPages {
public:
    static const QString ContainerPath; // "/container"
    static const QString LoginPath;     // "/member/login.jhtml"
    static const QString CaptchaCode;   // what the captcha shows and expects
    static bool handles(const QString& path);

    HttpResponse handle(const HttpRequest& request, const Catalogue& catalogue);

private:
    struct Session {
        QString account;
        bool phoneChecked = false;
        QSet<QString> consentedScopes;
    };

    HttpResponse container(const HttpRequest& request, const Catalogue& catalogue);
    HttpResponse loginPost(const HttpRequest& request, const Catalogue& catalogue);
    HttpResponse confirmStep(const HttpRequest& request);
    // The session named by the "ticket" parameter or the login cookie, with its token.
    Session* sessionOf(const HttpRequest& request, const QMap<QString, QString>& params, QString* token);

    QHash<QString, Session> sessions; // by token
};
