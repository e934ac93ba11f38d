#pragma once
// Every message box, question, input box and file dialog goes through this interface.
// The program installs the real Qt dialogs; tests install a scripted fake.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

enum class DialogIcon { None, Information, Warning, Error, Question };
// YesNoSafe: yes and no with no where Enter and Escape land, for a question whose yes sends many
// changes to the shop or deletes data: a stray Enter must not say yes.
enum class DialogButtons { Ok, YesNo, YesNoSafe, YesNoCancel, OkCancel };
enum class DialogAnswer { Ok, Yes, No, Cancel };

class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual DialogAnswer message(const QString& caption, DialogIcon icon, const QString& text,
                                 DialogButtons buttons) = 0;
    // Returns nothing when the user cancels.
    virtual std::optional<QString> input(const QString& caption, const QString& prompt,
                                         const QString& initial) = 0;
    // Empty when the user cancels.
    virtual QString openFileName(const QString& caption, const QString& filter) = 0;
    virtual QString saveFileName(const QString& caption, const QString& suggestedName,
                                 const QString& filter) = 0;
    // A yes/no question over a list of lines the user may tick, none ticked at first: the ticked
    // lines' indexes when answered yes, nothing when answered no. Without a list of its own, the
    // lines are part of a plain question and none is ticked.
    virtual std::optional<QList<int>> askWithTicks(const QString& caption, const QString& text,
                                                   const QStringList& lines);

    // Short forms for the common boxes ("提示" caption unless given). The flows ask through the
    // Dialogs they were handed; only windows and the root reach for instance().
    void showInfo(const QString& text);
    void showWarning(const QString& text);
    void showError(const QString& caption, const QString& text);
    bool askYesNo(const QString& text, DialogIcon icon = DialogIcon::Question);
    // A question whose yes sends many changes or deletes data: "否" is the default button.
    bool askYesNoSafe(const QString& text, DialogIcon icon = DialogIcon::Question);
    std::optional<QList<int>> askWithTicks(const QString& text, const QStringList& lines);
    // An unexpected error inside a handler: its own text under the application title.
    void showUnexpectedError(const QString& text);

    // The one instance the program uses. Never null once the program or a test has set it up.
    static Dialogs& instance();
    // Installs `dialogs` (not owned) and returns the previous one.
    static Dialogs* install(Dialogs* dialogs);
};

// The short forms above on the installed instance, for windows.
void showInfo(const QString& text);
void showWarning(const QString& text);
void showError(const QString& caption, const QString& text);
bool askYesNo(const QString& text, DialogIcon icon = DialogIcon::Question);
bool askYesNoSafe(const QString& text, DialogIcon icon = DialogIcon::Question);
// Dialogs::askWithTicks under the "提示" caption.
std::optional<QList<int>> askWithTicks(const QString& text, const QStringList& lines);
// An unexpected error inside a handler: its own text under the application title.
void showUnexpectedError(const QString& text);
