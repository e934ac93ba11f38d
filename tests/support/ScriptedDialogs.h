#pragma once
// A scripted stand-in for the program's dialogs: answers queued expectations in order and
// records every message (caption, icon, text). Anything it did not expect is recorded as a
// failure that the test checks with `unexpected()` / `verifyDone()`.
#include "common/Dialogs.h"

#include <QList>
#include <QString>
#include <optional>

struct RecordedMessage {
    QString caption;
    DialogIcon icon;
    QString text;
    DialogButtons buttons = DialogButtons::Ok;
};

class ScriptedDialogs final : public Dialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Expect a message box with this caption, icon and text; answer it with `answer`.
    ScriptedDialogs& expect(const QString& caption, DialogIcon icon, const QString& text,
                            DialogAnswer answer = DialogAnswer::Ok);
    // Expect a message whose text starts with `prefix`.
    ScriptedDialogs& expectPrefix(const QString& caption, DialogIcon icon, const QString& prefix,
                                  DialogAnswer answer = DialogAnswer::Ok);
    // Expect a question over tickable lines with this text; tick `ticks` (indexes) and answer yes, or
    // answer no when `ticks` is empty and `answer` is No. The lines shown are kept in tickedLines().
    ScriptedDialogs& expectTicks(const QString& text, const QList<int>& ticks,
                                 DialogAnswer answer = DialogAnswer::Yes);
    ScriptedDialogs& expectInput(std::optional<QString> answer);
    ScriptedDialogs& expectOpenFile(const QString& path);
    ScriptedDialogs& expectSaveFile(const QString& path);

    const QList<RecordedMessage>& messages() const { return recorded; }
    const QStringList& tickableLines() const { return lastLines; }
    const QStringList& unexpected() const { return surprises; }
    int pending() const { return int(script.size()); }
    // Empty when every expectation was met and nothing else happened; else what went wrong.
    QString problems() const;
    void clear();

    DialogAnswer message(const QString& caption, DialogIcon icon, const QString& text,
                         DialogButtons buttons) override;
    std::optional<QString> input(const QString& caption, const QString& prompt,
                                 const QString& initial) override;
    QString openFileName(const QString& caption, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& suggestedName,
                         const QString& filter) override;
    std::optional<QList<int>> askWithTicks(const QString& caption, const QString& text,
                                           const QStringList& lines) override;

private:
    enum class Kind { Message, Input, OpenFile, SaveFile, Ticks };
    struct Step {
        Kind kind;
        QString caption;
        DialogIcon icon = DialogIcon::None;
        QString text;
        bool prefixOnly = false;
        DialogAnswer answer = DialogAnswer::Ok;
        std::optional<QString> value;
        QList<int> ticks;
    };
    QList<Step> script;
    QList<RecordedMessage> recorded;
    QStringList surprises;
    QStringList lastLines;
    Dialogs* previous = nullptr;
};

QString iconName(DialogIcon icon);
