#pragma once
// Qt's own texts (the standard buttons "确定"/"取消", the input and file dialogs, the context menus
// of text boxes) in Chinese, from the translations Qt ships (Debian: qt6-translations-l10n),
// whatever the machine's language.
class QCoreApplication;

// Installs them once into `app`; false when Qt's Chinese translations are not installed.
bool installQtChineseTexts(QCoreApplication* app);
