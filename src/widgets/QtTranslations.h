#pragma once
// Qt's own texts (the standard buttons "确定"/"取消", the input and file dialogs, the context menus
// of text boxes) in Chinese, from the translations Qt ships (Debian: qt6-translations-l10n),
// whatever the machine's language; the few texts of the file dialog they leave in English are
// filled in here. preferChineseLocale() makes the program's own locale Chinese where the machine
// has no language of its own ("C"): the file dialog's type names follow it. (Its dates follow the
// machine's time locale, LC_TIME, which libraries read before main() can change it.)
class QCoreApplication;

void preferChineseLocale();

// Installs them once into `app`; false when Qt's Chinese translations are not installed.
bool installQtChineseTexts(QCoreApplication* app);
