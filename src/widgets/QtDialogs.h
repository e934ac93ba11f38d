/*
 * Implements the Dialogs interface with modal windows. input() and askWithTicks() return nullopt
 * when the user declines, while the file name functions return an empty string.
 */
#pragma once
// The real dialogs: Qt message boxes, input boxes and file dialogs.
#include "common/Dialogs.h"

class QWidget;

class QtDialogs final : public Dialogs {
public:
    DialogAnswer message(const QString& caption, DialogIcon icon, const QString& text,
                         DialogButtons buttons) override;
    std::optional<QString> input(const QString& caption, const QString& prompt, const QString& initial) override;
    QString openFileName(const QString& caption, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& suggestedName, const QString& filter) override;
    std::optional<QList<int>> askWithTicks(const QString& caption, const QString& text,
                                           const QStringList& lines) override;

private:
    // The window a new dialog is placed over; null when none is active.
    static QWidget* owner();
};
