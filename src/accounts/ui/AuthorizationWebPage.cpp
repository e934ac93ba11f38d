/*
 * Ties a page to a recorder that notes the URL and method of each top-level request before it goes
 * out, so answeredPost can later tell whether a finished document came from a form post. Script
 * alert, confirm and prompt boxes are turned into the program's own dialogs, and their answers are
 * handed back to the script.
 */
#include "accounts/ui/AuthorizationWebPage.h"

#include "common/AppInfo.h"
#include "common/Dialogs.h"

#include <QWebEngineUrlRequestInterceptor>

class MainFrameRequestRecorder : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        // Images, scripts and frames are requested after the document; recording them would
        // overwrite the entry answeredPost compares.
        if (info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
            return;
        lastUrl = info.requestUrl();
        lastMethod = info.requestMethod();
    }

    QUrl lastUrl;
    QByteArray lastMethod;
};

AuthorizationWebPage::AuthorizationWebPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent), recorder(new MainFrameRequestRecorder(this)) {
    setUrlRequestInterceptor(recorder);
}

// The recorder is a child, deleted only in the QObject base destructor, so it is detached while it
// still exists.
AuthorizationWebPage::~AuthorizationWebPage() {
    setUrlRequestInterceptor(nullptr);
}

bool AuthorizationWebPage::answeredPost(const QUrl& address) const {
    // After a post answered by a redirect, the document came from the redirect's address.
    return recorder->lastMethod == "POST" && recorder->lastUrl == address;
}

void AuthorizationWebPage::javaScriptAlert(const QUrl&, const QString& msg) {
    showInfo(msg);
}

bool AuthorizationWebPage::javaScriptConfirm(const QUrl&, const QString& msg) {
    return Dialogs::instance().message(kHintCaption, DialogIcon::Question, msg, DialogButtons::OkCancel) ==
           DialogAnswer::Ok;
}

bool AuthorizationWebPage::javaScriptPrompt(const QUrl&, const QString& msg, const QString& defaultValue,
                                            QString* result) {
    const std::optional<QString> answer = Dialogs::instance().input(kHintCaption, msg, defaultValue);
    if (answer && result)
        *result = *answer;
    // Accepting an empty text still returns true; cancelling returns false and leaves `result`
    // untouched.
    return answer.has_value();
}
