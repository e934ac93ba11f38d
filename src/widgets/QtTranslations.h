#pragma once
// Qt's own texts (the standard buttons "确定"/"取消", the input and file dialogs, the context menus
// of text boxes) in Chinese, from the translations Qt ships (Debian: qt6-translations-l10n),
// whatever the machine's language; the few texts of the file dialog they leave in English are
// filled in here. Dates in the file dialog follow the machine's time locale: setChineseTimeLocale()
// makes that Chinese where the machine has none ("C"), before the application exists.
class QCoreApplication;

void setChineseTimeLocale();

// Installs them once into `app`; false when Qt's Chinese translations are not installed.
bool installQtChineseTexts(QCoreApplication* app);
