/*
 * Replaces the program's dialogs for as long as the object lives and answers each one from a queue
 * of expected steps. A dialog is matched against the head of the queue only, so the order of the
 * expectations is part of the test. Differences never stop the flow: they are collected as texts,
 * and an answer is still returned so that the code under test can carry on. problems() joins those
 * texts with the steps nobody used.
 */
#include "support/ScriptedDialogs.h"

#include "widgets/BusyPanel.h"

#include <QApplication>

#include "common/AppInfo.h"

QString iconName(DialogIcon icon) {
    switch (icon) {
    case DialogIcon::None: return QStringLiteral("none");
    case DialogIcon::Information: return QStringLiteral("information");
    case DialogIcon::Warning: return QStringLiteral("warning");
    case DialogIcon::Error: return QStringLiteral("error");
    case DialogIcon::Question: return QStringLiteral("question");
    }
    // Reached only by a value that has no case above.
    return {};
}

// install() hands back the dialogs that were active before. The destructor puts them back, so
// nested objects must be destroyed in the reverse order of their creation.
ScriptedDialogs::ScriptedDialogs() : previous(Dialogs::install(this)) {}

ScriptedDialogs::~ScriptedDialogs() {
    Dialogs::install(previous);
}

ScriptedDialogs& ScriptedDialogs::expect(const QString& caption, DialogIcon icon, const QString& text,
                                         DialogAnswer answer) {
    // The values follow the field order of Step: kind, caption, icon, text, prefixOnly, answer,
    // value, ticks. Returning the object lets expectations be chained.
    script.append({Kind::Message, caption, icon, text, false, answer, {}, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectPrefix(const QString& caption, DialogIcon icon, const QString& prefix,
                                               DialogAnswer answer) {
    script.append({Kind::Message, caption, icon, prefix, true, answer, {}, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectInput(std::optional<QString> answer) {
    // `answer` is returned by input() as it stands, so nullopt can be scripted as well as a text.
    script.append({Kind::Input, {}, DialogIcon::None, {}, false, DialogAnswer::Ok, std::move(answer), {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectTicks(const QString& text, const QList<int>& ticks, DialogAnswer answer) {
    // The caption is fixed here, so askWithTicks() reports a question shown under another one.
    script.append({Kind::Ticks, kHintCaption, DialogIcon::Question, text, false, answer, {}, ticks});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectOpenFile(const QString& path) {
    script.append({Kind::OpenFile, {}, DialogIcon::None, {}, false, DialogAnswer::Ok, path, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectSaveFile(const QString& path) {
    script.append({Kind::SaveFile, {}, DialogIcon::None, {}, false, DialogAnswer::Ok, path, {}});
    return *this;
}

QString ScriptedDialogs::problems() const {
    // What went wrong comes first, then the steps still queued, in script order.
    QStringList all = surprises;
    for (const Step& s : script)
        all << QStringLiteral("expected but not shown: %1 [%2] %3").arg(s.caption, iconName(s.icon), s.text);
    return all.join(u'\n');
}

// Drops expectations and findings alike but stays installed, so one object can serve several
// phases of a test.
void ScriptedDialogs::clear() {
    script.clear();
    recorded.clear();
    surprises.clear();
}

DialogAnswer ScriptedDialogs::message(const QString& caption, DialogIcon icon, const QString& text,
                                      DialogButtons buttons) {
    // Recorded before any matching, so unexpected messages are in messages() too.
    recorded.append({caption, icon, text, buttons});
    // A box that ends an operation comes after its busy panel has gone, never over it.
    if (buttons == DialogButtons::Ok) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (BusyPanel* panel : top->findChildren<BusyPanel*>()) {
                if (panel->isVisible())
                    surprises << QStringLiteral("box shown over the busy panel \"%1\": %2")
                                     .arg(panel->caption(), text);
            }
        }
    }
    // An unscripted question is answered No, the answer that should start nothing further.
    const DialogAnswer fallback = buttons == DialogButtons::Ok ? DialogAnswer::Ok : DialogAnswer::No;
    // A head of another kind stays queued: one surprising message does not use up the step meant
    // for a later dialog.
    if (script.isEmpty() || script.first().kind != Kind::Message) {
        surprises << QStringLiteral("unexpected message: %1 [%2] %3").arg(caption, iconName(icon), text);
        return fallback;
    }
    // The step is used up even when the texts differ, and its answer still counts. One changed
    // wording thus gives one finding and does not shift the steps after it.
    const Step step = script.takeFirst();
    const bool textMatches = step.prefixOnly ? text.startsWith(step.text) : text == step.text;
    if (step.caption != caption || step.icon != icon || !textMatches) {
        surprises << QStringLiteral("message differs: got %1 [%2] %3; expected %4 [%5] %6")
                         .arg(caption, iconName(icon), text, step.caption, iconName(step.icon), step.text);
    }
    return step.answer;
}

std::optional<QString> ScriptedDialogs::input(const QString& caption, const QString& prompt, const QString&) {
    // Only the kind is checked; caption and prompt serve the report.
    if (script.isEmpty() || script.first().kind != Kind::Input) {
        surprises << QStringLiteral("unexpected input box: %1 %2").arg(caption, prompt);
        return {};
    }
    return script.takeFirst().value;
}

QString ScriptedDialogs::openFileName(const QString& caption, const QString&) {
    if (script.isEmpty() || script.first().kind != Kind::OpenFile) {
        surprises << QStringLiteral("unexpected open-file dialog: %1").arg(caption);
        return {};
    }
    // The path given to expectOpenFile(), without a look at the caption or the file itself.
    return script.takeFirst().value.value_or(QString());
}

QString ScriptedDialogs::saveFileName(const QString& caption, const QString&, const QString&) {
    if (script.isEmpty() || script.first().kind != Kind::SaveFile) {
        surprises << QStringLiteral("unexpected save-file dialog: %1").arg(caption);
        return {};
    }
    return script.takeFirst().value.value_or(QString());
}

std::optional<QList<int>> ScriptedDialogs::askWithTicks(const QString& caption, const QString& text,
                                                        const QStringList& lines) {
    // Kept before the queue is checked, so the lines can be read even when no such step was
    // scripted.
    lastLines = lines;
    if (script.isEmpty() || script.first().kind != Kind::Ticks)
        return Dialogs::askWithTicks(caption, text, lines);
    // This path does not go through message(), so the question has to be recorded here.
    recorded.append({caption, DialogIcon::Question, text, DialogButtons::YesNo});
    const Step step = script.takeFirst();
    if (step.caption != caption || step.text != text)
        surprises << QStringLiteral("question differs: got %1 %2; expected %3 %4").arg(caption, text, step.caption, step.text);
    if (step.answer != DialogAnswer::Yes)
        return std::nullopt;
    // Yes with no ticks gives an empty list, which differs from the nullopt of a refusal.
    return step.ticks;
}
