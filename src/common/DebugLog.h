#pragma once
// The debug pane's feed: request bodies, responses and diagnostic lines. Keeps a bounded
// history so a long unattended run never grows memory without end. Callers mask secrets
// before appending (see maskSessionKey). A worker thread may append too: `appended` then reaches
// the pane through its event queue.
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <atomic>

class DebugLog : public QObject {
    Q_OBJECT
public:
    static DebugLog& instance();

    // Whether anyone shows the pane; callers may skip building expensive text when false.
    bool enabled() const { return shown; }
    void setEnabled(bool on) { shown = on; }

    void append(const QString& text);
    QStringList history() const;
    void clear();

    static constexpr int kMaxEntries = 2000;

signals:
    void appended(const QString& text);

private:
    std::atomic<bool> shown = false;
    mutable QMutex mutex;
    QStringList lines;
};

// `text` with every occurrence of `sessionKey` replaced by as many "*": no character of the key
// is shown, since any part of it helps whoever reads the pane over the user's shoulder.
QString maskSessionKey(const QString& text, const QString& sessionKey);
