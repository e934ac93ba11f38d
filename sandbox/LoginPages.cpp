/*
 * Plays the marketplace's login and authorization dialogue. A container request without a known
 * session gets the login form in a frame; a successful login stores a session under a new token
 * and redirects back to the container with that token as ticket and cookie. The container then
 * picks its page from the account's login behaviour. Confirmation posts only record their step in
 * the session and redirect to the container, which decides again. The sessions map is the state
 * that links these requests.
 */
#include "LoginPages.h"

#include "FormData.h"
#include "LoginPageHtml.h"

#include <QUrl>
#include <QUuid>

const QString LoginPages::ContainerPath = QStringLiteral("/container");
const QString LoginPages::LoginPath = QStringLiteral("/member/login.jhtml");
const QString LoginPages::CaptchaCode = QStringLiteral("K7Q2");

namespace {

const QByteArray kLoginCookie = "orvello_login";
// Both paths must equal the form actions written in LoginPageHtml.cpp, and must begin with the
// container path and a slash for handles() to claim them.
const QString kPhoneCheckPath = QStringLiteral("/container/phone-check");
const QString kConsentPath = QStringLiteral("/container/consent");

// Query and body end up in one set of parameters; the body is read only for POST.
Params paramsOf(const HttpRequest& request) {
    Params params;
    addFormParams(request.query, params);
    if (request.method == "POST")
        addFormParams(request.body, params);
    return params;
}

// The Host header keeps its port, so addresses built from it lead back to the same server.
QString hostOf(const HttpRequest& request) {
    const QString host = QString::fromLatin1(request.header("host"));
    return host.isEmpty() ? QStringLiteral("127.0.0.1") : host;
}

// The same server under its other loopback name.
QString otherHost(const QString& host) {
    const qsizetype colon = host.lastIndexOf(u':');
    const QString name = colon < 0 ? host : host.left(colon);
    const QString port = colon < 0 ? QString() : host.mid(colon);
    return (name == QLatin1String("localhost") ? QStringLiteral("127.0.0.1") : QStringLiteral("localhost")) +
           port;
}

QString encoded(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Values are percent-encoded so that an "&" inside one cannot start a new parameter. Empty scope
// and ticket are left out altogether.
QString containerAddress(const QString& host, const QString& appKey, const QString& scope,
                         const QString& ticket) {
    QString address = QStringLiteral("http://") + host + LoginPages::ContainerPath +
                      QStringLiteral("?appkey=") + encoded(appKey);
    if (!scope.isEmpty())
        address += QStringLiteral("&scope=") + encoded(scope);
    if (!ticket.isEmpty())
        address += QStringLiteral("&ticket=") + encoded(ticket);
    return address;
}

// Only the container of this server, under either name, is a place a login returns to.
bool isOwnContainer(const QString& address, const QString& host) {
    const QUrl url(address);
    const QString authority = url.host() + u':' + QString::number(url.port(80));
    auto withPort = [](const QString& h) { return h.contains(u':') ? h : h + QStringLiteral(":80"); };
    return url.scheme() == QLatin1String("http") && url.path() == LoginPages::ContainerPath &&
           (authority == withPort(host) || authority == withPort(otherHost(host)));
}

QString withHost(const QString& address, const QString& host) {
    QUrl url(address);
    const qsizetype colon = host.lastIndexOf(u':');
    // Only the name is replaced and the port of the address stays: setHost takes no port, so it is
    // cut off the given host first.
    url.setHost(colon < 0 ? host : host.left(colon));
    return url.toString(QUrl::FullyEncoded);
}

HttpResponse htmlPage(const QByteArray& body) {
    return {200, "text/html; charset=utf-8", body};
}

// Each header line must end in "\r\n", as HttpResponse::headers requires. The cookie's path "/"
// makes it valid for the login and the container pages alike.
HttpResponse redirectTo(const QString& address, const QByteArray& cookie = {}) {
    HttpResponse response{302, "text/html; charset=utf-8",
                          "<a href=\"" + address.toUtf8() + "\">continue</a>"};
    response.headers = "Location: " + address.toUtf8() + "\r\n";
    if (!cookie.isEmpty())
        response.headers += "Set-Cookie: " + kLoginCookie + '=' + cookie + "; Path=/; HttpOnly\r\n";
    return response;
}

// The first match in shop order wins. nick is written only on a match, and the returned pointer
// refers into the catalogue, so it lasts only as long as that account stays in place.
const Account* findAccount(const Catalogue& catalogue, const QString& name, QString* nick = nullptr) {
    for (const Shop& shop : catalogue.shops) {
        for (const Account& account : shop.accounts) {
            if (account.name == name) {
                if (nick)
                    *nick = shop.nick;
                return &account;
            }
        }
    }
    return nullptr;
}

QString cookieValue(const HttpRequest& request, const QByteArray& name) {
    for (const QByteArray& part : request.header("cookie").split(';')) {
        const QByteArray pair = part.trimmed();
        // Comparing with the "=" included keeps a cookie whose name merely starts the same from
        // matching.
        if (pair.startsWith(name + '='))
            return QString::fromLatin1(pair.mid(name.size() + 1));
    }
    return {};
}

} // namespace

QStringList loginBehaviours() {
    return {QStringLiteral("plain"),     QStringLiteral("phone-check"),
            QStringLiteral("consent"),   QStringLiteral("not-allowed"),
            QStringLiteral("error"),     QStringLiteral("alternate-container"),
            QStringLiteral("no-session")};
}

// An empty value is accepted too. Like "plain", it matches no special case in container() and
// leads straight to the result page.
bool isLoginBehaviour(const QString& value) {
    return value.isEmpty() || loginBehaviours().contains(value);
}

bool LoginPages::handles(const QString& path) {
    // The slash is added so that "/container/consent" is claimed but "/containers" is not.
    return path == LoginPath || path == ContainerPath || path.startsWith(ContainerPath + u'/');
}

// A POST to the login path is an attempt to log in; other methods get a fresh form without
// captcha. The confirmation paths answer only to POST and otherwise end in the 404.
HttpResponse LoginPages::handle(const HttpRequest& request, const Catalogue& catalogue) {
    if (request.path == LoginPath) {
        if (request.method == "POST")
            return loginPost(request, catalogue);
        const Params params = paramsOf(request);
        return htmlPage(LoginPageHtml::loginForm(params.value(QStringLiteral("redirectURL")), {}, false, {},
                                                 CaptchaCode));
    }
    if (request.path == ContainerPath)
        return container(request, catalogue);
    if ((request.path == kPhoneCheckPath || request.path == kConsentPath) && request.method == "POST")
        return confirmStep(request);
    return HttpResponse::text(404, "orvello-sandbox: no such page\n");
}

// The ticket is tried before the cookie, and an unknown ticket still falls back to the cookie.
// token is set only on success. The result points into sessions, so use it before that map
// changes.
LoginPages::Session* LoginPages::sessionOf(const HttpRequest& request, const Params& params, QString* token) {
    for (const QString& candidate :
         {params.value(QStringLiteral("ticket")), cookieValue(request, kLoginCookie)}) {
        auto found = sessions.find(candidate);
        if (!candidate.isEmpty() && found != sessions.end()) {
            *token = candidate;
            return &*found;
        }
    }
    return nullptr;
}

// The order of checks matters: app key, then session, then the account's behaviour. Each
// confirmation returns here, and the page it came from is skipped because its step is now recorded
// in the session.
HttpResponse LoginPages::container(const HttpRequest& request, const Catalogue& catalogue) {
    const Params params = paramsOf(request);
    const QString appKey = params.value(QStringLiteral("appkey"));
    const QString scope = params.value(QStringLiteral("scope"));
    const QString host = hostOf(request);
    if (appKey.isEmpty())
        return htmlPage(LoginPageHtml::containerError(QStringLiteral("invalid_request"),
                                                      QStringLiteral("缺少参数 appkey")));
    if (!catalogue.app(appKey))
        return htmlPage(LoginPageHtml::containerError(
            QStringLiteral("invalid_client"), QStringLiteral("appkey ") + appKey + QStringLiteral(" 无效")));
    QString token;
    Session* session = sessionOf(request, params, &token);
    QString nick;
    // A session whose account is not in the catalogue counts as not logged in and gets the login
    // frame again.
    const Account* account = session ? findAccount(catalogue, session->account, &nick) : nullptr;
    if (!account) {
        // The return address has no ticket yet, since loginPost appends one. It is encoded as a
        // whole so that its own "?" and "&" stay inside the redirectURL parameter.
        const QString back = containerAddress(host, appKey, scope, {});
        const QString frame =
            QStringLiteral("http://") + host + LoginPath + QStringLiteral("?redirectURL=") + encoded(back);
        return htmlPage(LoginPageHtml::containerWithLoginFrame(appKey, frame));
    }
    const QString& behaviour = account->login;
    // The token goes into the form even if the session was found by cookie, so the confirmation
    // does not depend on the cookie being sent.
    const LoginPageHtml::Return back{appKey, scope, token};
    if (behaviour == QLatin1String("not-allowed"))
        return htmlPage(LoginPageHtml::containerError(QStringLiteral("access_denied"),
                                                      QStringLiteral("此应用不允许当前用户访问")));
    if (behaviour == QLatin1String("error")) {
        const QString text =
            account->loginError.isEmpty() ? QStringLiteral("服务暂时不可用,请稍后再试") : account->loginError;
        return htmlPage(LoginPageHtml::containerError(QStringLiteral("server_error"), text));
    }
    if (behaviour == QLatin1String("phone-check") && !session->phoneChecked)
        return htmlPage(LoginPageHtml::phoneCheck(back, {}));
    // Consent is remembered for the exact scope text: agreeing to an empty scope does not cover
    // "item", and "a,item" and "item,a" are asked for separately.
    if (behaviour == QLatin1String("consent") && !session->consentedScopes.contains(scope))
        return htmlPage(LoginPageHtml::consent(back));
    // The item scope of the short authorization grants the key that may change prices.
    const bool priceScope = scope.split(u',').contains(QStringLiteral("item"));
    // An account without a price key falls back to its ordinary session key, even when the scope
    // names "item".
    const QString key =
        priceScope && !account->priceSessionKey.isEmpty() ? account->priceSessionKey : account->sessionKey;
    return htmlPage(
        LoginPageHtml::result(appKey, account->name, key, behaviour != QLatin1String("no-session")));
}

HttpResponse LoginPages::loginPost(const HttpRequest& request, const Catalogue& catalogue) {
    const Params params = paramsOf(request);
    const QString host = hostOf(request);
    const QString userName = params.value(QStringLiteral("TPL_username")).trimmed();
    const QString redirect = params.value(QStringLiteral("redirectURL"));
    // Every refusal returns a form that keeps the user name and return address and asks for the
    // captcha.
    auto askAgain = [&](const QString& message) {
        return htmlPage(LoginPageHtml::loginForm(redirect, userName, true, message, CaptchaCode));
    };
    // Checked only if the submitted form asked for a captcha, and before the password. Letter case
    // and surrounding spaces do not matter.
    if (params.value(QStringLiteral("need_checkcode")) == QLatin1String("1") &&
        params.value(QStringLiteral("TPL_checkcode")).trimmed().compare(CaptchaCode, Qt::CaseInsensitive) !=
            0)
        return askAgain(QStringLiteral("验证码错误,请重新输入。"));
    const Account* account = findAccount(catalogue, userName);
    // An unknown name and a wrong password give the same message.
    if (!account || account->password != params.value(QStringLiteral("TPL_password")))
        return askAgain(QStringLiteral("你输入的密码和帐户名不匹配,请重新输入。"));

    // Id128 yields 32 hex digits without braces or hyphens, so the token can go into an address
    // and a cookie without encoding.
    const QString token = QUuid::createUuid().toString(QUuid::Id128);
    // Each login starts a new session with no phone check and no consent recorded, so those steps
    // are asked for again.
    sessions.insert(token, Session{account->name, false, {}});
    // A return address outside this server's container is replaced by the container with an empty
    // app key, which answers with its invalid_request page.
    QString target = isOwnContainer(redirect, host)
                         ? redirect
                         : QStringLiteral("http://") + host + ContainerPath + QStringLiteral("?appkey=");
    // The host is switched only after the check above. The cookie is set for the name the login
    // used and is not sent to the other one, so here the ticket in the address is what carries the
    // session.
    if (account->login == QLatin1String("alternate-container"))
        target = withHost(target, otherHost(host));
    target += (target.contains(u'?') ? u'&' : u'?') + QStringLiteral("ticket=") + token;
    return redirectTo(target, token.toLatin1());
}

// Without a session nothing is recorded; the redirect then has no ticket and the container shows
// the login frame again.
HttpResponse LoginPages::confirmStep(const HttpRequest& request) {
    const Params params = paramsOf(request);
    const QString appKey = params.value(QStringLiteral("appkey"));
    const QString scope = params.value(QStringLiteral("scope"));
    const QString host = hostOf(request);
    QString token;
    Session* session = sessionOf(request, params, &token);
    if (session && request.path == kPhoneCheckPath) {
        // A blank code shows the page again and leaves the session unchanged; any other text
        // passes the check.
        if (params.value(QStringLiteral("phone_code")).trimmed().isEmpty())
            return htmlPage(
                LoginPageHtml::phoneCheck({appKey, scope, token}, QStringLiteral("请输入校验码。")));
        session->phoneChecked = true;
    } else if (session) {
        // handle() lets only two paths through to here, so this branch is the consent form.
        session->consentedScopes.insert(scope);
    }
    // The next page is left to container(), which keeps the choice of steps in one place.
    return redirectTo(containerAddress(host, appKey, scope, token));
}
