#pragma once
// The debug pane's feed: request bodies, responses and diagnostic lines. Keeps a bounded
// history so a long unattended run never grows memory without end. Callers mask secrets
// before appending (see maskSessionKey).
#include <QObject>
#include <QStringList>

class DebugLog : public QObject {
    Q_OBJECT
public:
    static DebugLog& instance();

    // Whether anyone shows the pane; callers may skip building expensive text when false.
    bool enabled() const { return shown; }
    void setEnabled(bool on) { shown = on; }

    void append(const QString& text);
    QStringList history() const { return lines; }
    void clear() { lines.clear(); }

    static constexpr int kMaxEntries = 2000;

signals:
    void appended(const QString& text);

private:
    bool shown = false;
    QStringList lines;
};

// `text` with every occurrence of `sessionKey` replaced by as many "*": no character of the key
// is shown, since any part of it helps whoever reads the pane over the user's shoulder.
QString maskSessionKey(const QString& text, const QString& sessionKey);
