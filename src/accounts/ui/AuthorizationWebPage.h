#pragma once
// A page of the authorization browsers. It remembers how its last top-level document was
// requested (a form post cannot be re-read from the cache), and its scripts' alert, confirm and
// prompt boxes go through the program's dialogs like every other box.
#include <QByteArray>
#include <QUrl>
#include <QWebEnginePage>

class QWebEngineProfile;
class MainFrameRequestRecorder;

class AuthorizationWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    AuthorizationWebPage(QWebEngineProfile* profile, QObject* parent);
    ~AuthorizationWebPage() override;

    // Whether the document at `address` answered a form post.
    bool answeredPost(const QUrl& address) const;

protected:
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;

private:
    MainFrameRequestRecorder* recorder;
};
