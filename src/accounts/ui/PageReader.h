#pragma once
// Reads what the authorization needs from a loaded page: the document's own source text, as the
// server sent it, and the outer HTML of its body.
//
// The engine's serialized DOM is not the source (attribute quotes are added, tag names lower-cased,
// "&" escaped), and the pages are recognised by texts of their source. So the page re-reads its own
// address from the browser's cache (never from the network), decoded in the document's character
// set. A page the cache does not hold, or one that answered a form post (its address would find
// another page in the cache), is read as the serialized DOM instead. The answer arrives
// asynchronously; a read that is cancelled or outlived by its page never answers.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QTimer;
class QWebEnginePage;

class PageReader : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const QUrl& address, const QString& source, const QString& body)>;

    explicit PageReader(QObject* parent = nullptr);

    // Starts reading `page`, which just finished loading `address`; `done` runs once, unless
    // cancel() or another read() comes first. `fromPost`: the document answered a form post.
    void read(QWebEnginePage* page, const QUrl& address, bool fromPost, Done done);
    // Drops a read in progress.
    void cancel();
    bool reading() const { return bool(done); }

private:
    void poll(int readNumber, int attemptsLeft);
    void finish(int readNumber, const QVariant& answer);

    QPointer<QWebEnginePage> page;
    int generation = 0; // numbers the reads, so that a late answer of an earlier one is dropped
    Done done;
    QUrl address;
};
