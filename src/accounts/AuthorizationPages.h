#pragma once
// What the authorization pages mean: the addresses they come from, the login frame in the
// container page, the kind of a container page, the error message it calls for, and the session
// key of the result page. Pure text work; the browsers live in accounts/ui.
#include <QString>
#include <optional>

// The four addresses the authorization deals with. Settings, so tests and the demo point them at
// the local sandbox.
struct AuthEndpoints {
    QString loginPage;          // the member login page (path "/member/login.jhtml")
    QString primaryContainer;   // the authorization container (path "/container")
    QString alternateContainer; // the platform's other container (path "/container" too)
    QString platformSite;       // the open platform web site, named in two messages

    static AuthEndpoints fromSettings();
};

// Whether `address` begins with `endpoint`, without regard to case. An empty endpoint matches nothing.
bool StartsWithEndpoint(const QString& address, const QString& endpoint);

// The login frame's address in a container page; empty when the page has none.
QString LoginFrameAddress(const QString& containerSource);

// Whether the source is the plain-text result ("<PRE>" … "</PRE>").
bool IsResultPage(const QString& source);

// The session key of a result page: the text between "top_session=" and the next "&" inside the
// first <PRE> block (or the whole text without one). Nothing when the key is missing or empty.
std::optional<QString> SessionKeyFromResult(const QString& source);

// What a container page in the authorization browser asks for, by its body.
enum class ContainerPage {
    PhoneCheck, // the user confirms the phone check
    Consent,    // the user confirms the consent page
    Error,      // the container reports an error
    Result,     // anything else: read the session key
};
ContainerPage ClassifyContainerBody(const QString& body);

// The message for a container error page, in order of precedence: the application is not allowed
// for this user; a failed short authorization; a failed login.
QString ContainerErrorMessage(const QString& body, const QString& userName, const QString& platformSite,
                              bool shortAuthorization);

// The message when the authorization leaves the login page and the primary container.
QString PermissionFailedMessage(const QString& platformSite);

// The version of the embedded browser engine as the old engine check knew it; empty here, as no
// such registry value exists on this platform.
QString EmbeddedBrowserVersionText();
// Whether the login form may be submitted for the user (every engine but versions 9 and 10).
bool AutoSubmitAllowed(const QString& engineVersion);

// A page text fit for the debug pane: the session key it carries (after "top_session=") and
// `knownKey` masked.
QString MaskSessionInPage(const QString& text, const QString& knownKey);
