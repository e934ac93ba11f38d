/*
 * Runs scripts in a loaded page to fetch its source and body, then hands both to one callback. A
 * normal read starts a cache fetch inside the page, then polls until the fetch has left its
 * result; a page that answered a form post skips the fetch and takes the DOM at once. Both paths
 * end in finish. Script answers arrive asynchronously, so each carries the number of its read and
 * is dropped when `generation` has moved on.
 */
#include "accounts/ui/PageReader.h"

#include <QTimer>
#include <QVariantMap>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace {
// Starts the cache read; its outcome lands in a variable of the script world: the text, or null
// when the cache has no copy.
const QString kStartCacheRead = QStringLiteral(R"JS(
(function () {
    window.__orvelloSource = undefined;
    var charset = document.characterSet || 'utf-8';
    try {
        fetch(location.href, {cache: 'only-if-cached', mode: 'same-origin', credentials: 'include'})
            .then(function (r) { return r.arrayBuffer(); })
            .then(function (b) { window.__orvelloSource = new TextDecoder(charset).decode(b); },
                  function () { window.__orvelloSource = null; });
    } catch (e) {
        window.__orvelloSource = null;
    }
    return true;
})()
)JS");

// null while the cache read runs; then the source (or the serialized DOM) and the body.
QString pollScript(bool waitForCache) {
    // With `waitForCache` true, an undefined variable means the fetch is still running, while null
    // means it failed and the DOM is used. With false the script answers at once with whatever is
    // there.
    return QStringLiteral(R"JS(
(function (waitForCache) {
    var s = window.__orvelloSource;
    if (waitForCache && s === undefined)
        return null;
    var dom = document.documentElement ? document.documentElement.outerHTML : '';
    return {source: typeof s === 'string' ? s : dom, body: document.body ? document.body.outerHTML : ''};
})(%1)
)JS")
        .arg(waitForCache ? QStringLiteral("true") : QStringLiteral("false"));
}

constexpr int kPollMs = 10;
// 300 waits of 10 ms make at least 3 seconds, plus the time of the script calls.
constexpr int kPollAttempts = 300; // then the serialized DOM is taken
} // namespace

PageReader::PageReader(QObject* parent) : QObject(parent) {}

// cancel() must come first: it clears `done` and raises `generation`, so the number taken below
// belongs to this read alone. Both scripts run in ApplicationWorld because the variable set by the
// first is visible only to scripts of the same world.
void PageReader::read(QWebEnginePage* target, const QUrl& loadedAddress, bool fromPost, Done onDone) {
    cancel();
    page = target;
    address = loadedAddress;
    done = std::move(onDone);
    const int readNumber = generation;
    if (fromPost) {
        page->runJavaScript(pollScript(false), QWebEngineScript::ApplicationWorld,
                            [self = QPointer(this), readNumber](const QVariant& answer) {
                                if (self)
                                    self->finish(readNumber, answer);
                            });
        return;
    }
    page->runJavaScript(kStartCacheRead, QWebEngineScript::ApplicationWorld,
                        [self = QPointer(this), readNumber](const QVariant&) {
                            if (self)
                                self->poll(readNumber, kPollAttempts);
                        });
}

void PageReader::cancel() {
    ++generation;
    done = nullptr;
}

// Attempts count down from 300; at 0 the script no longer waits for the cache, so an unfinished
// fetch yields the DOM.
void PageReader::poll(int readNumber, int attemptsLeft) {
    if (readNumber != generation || !page)
        return;
    page->runJavaScript(pollScript(attemptsLeft > 0), QWebEngineScript::ApplicationWorld,
                        [self = QPointer(this), readNumber, attemptsLeft](const QVariant& answer) {
                            if (!self || readNumber != self->generation)
                                return;
                            // A JavaScript null arrives as an invalid or null variant, meaning
                            // "ask again".
                            if (answer.isValid() && !answer.isNull()) {
                                self->finish(readNumber, answer);
                                return;
                            }
                            QTimer::singleShot(kPollMs, self.data(), [self, readNumber, attemptsLeft] {
                                if (self)
                                    self->poll(readNumber, attemptsLeft - 1);
                            });
                        });
}

void PageReader::finish(int readNumber, const QVariant& answer) {
    if (readNumber != generation || !done)
        return;
    const QVariantMap map = answer.toMap();
    // `done` is emptied before the call, so reading() is already false inside the callback and the
    // callback may start another read.
    Done callback = std::exchange(done, nullptr);
    callback(address, map.value(QStringLiteral("source")).toString(),
             map.value(QStringLiteral("body")).toString());
}
