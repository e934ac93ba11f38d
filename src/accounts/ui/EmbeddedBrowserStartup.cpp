/*
 * Sets a Qt attribute and an environment variable, both read later, when the application and the
 * engine start.
 */
#include "accounts/ui/EmbeddedBrowserStartup.h"

#include <QCoreApplication>
#include <unistd.h>

void PrepareEmbeddedBrowser() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // A variable that is set but empty also counts as set.
    if (qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        return;
    QByteArray flags = "--disable-gpu";
    if (geteuid() == 0)
        flags += " --no-sandbox";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}
