// orvello-sandbox: Orvello's local stand-in for the marketplace gateway, the vendor relay, the
// vendor's web services and its update server.
//   orvello-sandbox --port 0 --catalogue sandbox/demo-catalogue.json
// The first line on standard output names the address it listens on (sandbox/README.md).
#include "CatalogueJson.h"
#include "Sandbox.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

// Returns 2 for bad arguments or an unreadable catalogue or state file, 3 when the port cannot be
// opened, and otherwise the event loop's result.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvello-sandbox"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Local stand-in for the Taobao Open Platform gateway, the relay and the vendor's services."));
    parser.addHelpOption();
    const QCommandLineOption portOption({QStringLiteral("p"), QStringLiteral("port")},
                                        QStringLiteral("Port on 127.0.0.1 (0: any free port)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption catalogueOption({QStringLiteral("c"), QStringLiteral("catalogue")},
                                             QStringLiteral("Catalogue file (JSON)."),
                                             QStringLiteral("file"));
    const QCommandLineOption stdinOption(
        QStringLiteral("exit-on-stdin-eof"),
        QStringLiteral("Quit when standard input closes (the parent ended)."));
    const QCommandLineOption stateOption(
        {QStringLiteral("s"), QStringLiteral("state")},
        QStringLiteral("Keep the shops' state in this file between runs (read at start when it exists)."),
        QStringLiteral("file"));
    const QCommandLineOption verboseOption({QStringLiteral("v"), QStringLiteral("verbose")},
                                           QStringLiteral("One line per API request on standard error."));
    const QCommandLineOption updateOption(
        QStringLiteral("update-folder"),
        QStringLiteral("Serve the update files (versioninfo.txt, Orvello, Orvello.sig) from this folder."),
        QStringLiteral("dir"));
    parser.addOptions({portOption, catalogueOption, stateOption, stdinOption, verboseOption, updateOption});
    // The unbalanced brackets here and in the next argument join up in the help's usage line as
    // "[port [catalogue]]".
    parser.addPositionalArgument(QStringLiteral("port"), QStringLiteral("Same as --port."),
                                 QStringLiteral("[port"));
    parser.addPositionalArgument(QStringLiteral("catalogue"), QStringLiteral("Same as --catalogue."),
                                 QStringLiteral("[catalogue]]"));
    // Handles --help and unknown options itself by ending the process, so the code below sees only
    // a command line that parsed.
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    QString portText = parser.value(portOption);
    QString cataloguePath = parser.value(catalogueOption);
    if (positional.size() > 2) {
        std::fprintf(stderr, "orvello-sandbox: too many arguments\n");
        return 2;
    }
    // Positional arguments replace the values of --port and --catalogue when both forms are given.
    if (positional.size() == 2) {
        portText = positional[0];
        cataloguePath = positional[1];
    } else if (positional.size() == 1) {
        // A lone argument is a port if it fits in 16 bits, else a catalogue path: "8080" sets the
        // port, "demo.json" the catalogue, and "70000" is also taken as a file name.
        bool number = false;
        positional[0].toUShort(&number);
        (number ? portText : cataloguePath) = positional[0];
    }
    // Refuses empty text, negative numbers and values above 65535; 0 passes and asks for any free
    // port.
    bool portOk = false;
    const quint16 port = portText.toUShort(&portOk);
    if (!portOk) {
        std::fprintf(stderr, "orvello-sandbox: bad port \"%s\"\n", qPrintable(portText));
        return 2;
    }
    if (cataloguePath.isEmpty()) {
        std::fprintf(stderr, "orvello-sandbox: no catalogue file given (--catalogue FILE)\n");
        return 2;
    }
    Catalogue catalogue;
    QString error;
    if (!catalogueFromFile(cataloguePath, &catalogue, &error)) {
        std::fprintf(stderr, "orvello-sandbox: %s\n", qPrintable(error));
        return 2;
    }

    // The catalogue is moved into the sandbox, so the local variable must not be used after this
    // line.
    Sandbox sandbox(std::move(catalogue), parser.isSet(verboseOption));
    sandbox.setUpdateFolder(parser.value(updateOption));
    // Comes before listen, so that no request is taken before the saved state is in place. Without
    // the option this step is skipped.
    if (parser.isSet(stateOption) && !sandbox.keepStateIn(parser.value(stateOption), &error)) {
        std::fprintf(stderr, "orvello-sandbox: %s\n", qPrintable(error));
        return 2;
    }
    if (!sandbox.listen(port, &error)) {
        std::fprintf(stderr, "orvello-sandbox: cannot listen on 127.0.0.1:%u: %s\n", unsigned(port),
                     qPrintable(error));
        return 3;
    }
    // Prints the port really bound, which differs from the requested one when that was 0. The
    // flush matters when standard output is a pipe: the line would otherwise sit in the buffer
    // while the parent waits for it.
    std::printf("listening on 127.0.0.1:%u\n", unsigned(sandbox.port()));
    std::fflush(stdout);

    if (parser.isSet(stdinOption)) {
        auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
            char buffer[256];
            // Input is read only to be thrown away; left unread, it would make the notifier fire
            // again and again. A result of 0 means the input was closed and a negative one a read
            // error, and both end the program.
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
                // A closed input stays readable, so the notifier is switched off to keep it from
                // firing again before the loop ends.
                notifier->setEnabled(false);
                QCoreApplication::quit();
            }
        });
    }
    return app.exec();
}
