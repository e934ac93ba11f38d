/*
 * Sends every dialog request to one replaceable object, held in a pointer that starts at a silent
 * implementation. The free functions at the end look that object up on each call and forward to
 * the member short forms, which fill in caption, icon and buttons and end in the virtual
 * message(). An implementation therefore supplies the pure virtual methods and gets the short
 * forms with them. Install it before the first question whose answer matters.
 */
#include "common/Dialogs.h"

#include "common/AppInfo.h"

#include <QDebug>

namespace {
// Used until a real implementation is installed: answers "No"/"Cancel" and writes to the log,
// so code run without a window (the benchmark, a misconfigured test) never blocks.
class SilentDialogs final : public Dialogs {
public:
    DialogAnswer message(const QString& caption, DialogIcon, const QString& text,
                         DialogButtons buttons) override {
        qWarning().noquote() << "[dialog]" << caption << text;
        // Any button set but Ok gets No, OkCancel included, so a caller should compare with the
        // agreeing answer rather than look for Cancel.
        return buttons == DialogButtons::Ok ? DialogAnswer::Ok : DialogAnswer::No;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return {}; }
    QString openFileName(const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

SilentDialogs silentDialogs;
Dialogs* current = &silentDialogs;
} // namespace

Dialogs& Dialogs::instance() {
    return *current;
}

Dialogs* Dialogs::install(Dialogs* dialogs) {
    Dialogs* previous = current;
    // Null brings the silent dialogs back, so instance() has an object to return. Whoever installs
    // dialogs must install others before destroying them; the returned pointer lets a test put the
    // earlier ones back.
    current = dialogs ? dialogs : &silentDialogs;
    return previous;
}

std::optional<QList<int>> Dialogs::askWithTicks(const QString& caption, const QString& text,
                                                const QStringList& lines) {
    // The lines go below the text, one per row. Yes gives an empty list and any other answer gives
    // nullopt, so callers must test the optional itself, not whether there are indexes.
    if (message(caption, DialogIcon::Question, text + QStringLiteral("\r\n") + lines.join(QStringLiteral("\r\n")),
                DialogButtons::YesNo) != DialogAnswer::Yes)
        return std::nullopt;
    return QList<int>();
}

void Dialogs::showInfo(const QString& text) {
    message(kHintCaption, DialogIcon::Information, text, DialogButtons::Ok);
}

void Dialogs::showWarning(const QString& text) {
    message(kHintCaption, DialogIcon::Warning, text, DialogButtons::Ok);
}

void Dialogs::showError(const QString& caption, const QString& text) {
    message(caption, DialogIcon::Error, text, DialogButtons::Ok);
}

bool Dialogs::askYesNo(const QString& text, DialogIcon icon) {
    return message(kHintCaption, icon, text, DialogButtons::YesNo) == DialogAnswer::Yes;
}

bool Dialogs::askYesNoSafe(const QString& text, DialogIcon icon) {
    // Differs from askYesNo() only in the button set; which button is the default is up to the
    // installed implementation.
    return message(kHintCaption, icon, text, DialogButtons::YesNoSafe) == DialogAnswer::Yes;
}

std::optional<QList<int>> Dialogs::askWithTicks(const QString& text, const QStringList& lines) {
    return askWithTicks(kHintCaption, text, lines);
}

void Dialogs::showUnexpectedError(const QString& text) {
    showError(kAppTitle, text);
}

void showInfo(const QString& text) {
    Dialogs::instance().showInfo(text);
}

void showWarning(const QString& text) {
    Dialogs::instance().showWarning(text);
}

void showError(const QString& caption, const QString& text) {
    Dialogs::instance().showError(caption, text);
}

bool askYesNo(const QString& text, DialogIcon icon) {
    return Dialogs::instance().askYesNo(text, icon);
}

bool askYesNoSafe(const QString& text, DialogIcon icon) {
    return Dialogs::instance().askYesNoSafe(text, icon);
}

std::optional<QList<int>> askWithTicks(const QString& text, const QStringList& lines) {
    return Dialogs::instance().askWithTicks(text, lines);
}

void showUnexpectedError(const QString& text) {
    Dialogs::instance().showUnexpectedError(text);
}
