// orvello-sign: the release side of online updates. Makes the signing key pair, signs program
// files, and lays out an update server's folder (program file, its signature, the version text).
//   orvello-sign keygen PRIVATE-KEY-FILE            writes the private key (mode 0600), prints the public key
//   orvello-sign public PRIVATE-KEY-FILE            prints the public key
//   orvello-sign sign PRIVATE-KEY-FILE FILE         writes FILE.sig
//   orvello-sign publish PRIVATE-KEY-FILE PROGRAM FOLDER [--as-version A.B.C.D]
//        copies PROGRAM to FOLDER/Orvello (with its version record set to A.B.C.D, same length, when
//        given), signs it into FOLDER/Orvello.sig and writes FOLDER/versioninfo.txt
#include "UpdateSignature.h"
#include "common/ProgramVersion.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <cstdio>

namespace {
int fail(const QString& message) {
    std::fprintf(stderr, "orvello-sign: %s\n", qPrintable(message));
    return 1;
}

bool readFile(const QString& path, QByteArray* bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return true;
}

bool writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions rights = {}) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    if (rights && !file.setPermissions(rights))
        return false;
    return file.commit();
}

QByteArray readPrivateKey(const QString& path) {
    QByteArray text;
    if (!readFile(path, &text))
        return {};
    const QByteArray key = QByteArray::fromBase64(text.trimmed());
    return UpdateSignature::publicKeyOf(key).isEmpty() ? QByteArray() : key;
}

// The version record of a program file rewritten in place; the new version must be as long as the old.
bool restampVersion(QByteArray& program, const QString& version) {
    const QString old = ReadVersionRecord(program);
    if (old == u"0" || old.size() != version.size())
        return false;
    const QByteArray marker = VersionRecordBytes(old);
    const qsizetype at = program.indexOf(marker);
    if (at < 0)
        return false;
    program.replace(at + marker.size() - 1 - old.size(), old.size(), version.toLatin1());
    return ReadVersionRecord(program) == version;
}

int publish(const QByteArray& key, const QStringList& args) {
    const QString program = args.at(3);
    const QString folder = args.at(4);
    QByteArray bytes;
    if (!readFile(program, &bytes))
        return fail(QStringLiteral("cannot read %1").arg(program));
    const qsizetype asAt = args.indexOf(QStringLiteral("--as-version"));
    if (asAt >= 0 && (asAt + 1 >= args.size() || !restampVersion(bytes, args.at(asAt + 1))))
        return fail(QStringLiteral("the version record cannot be set to that version"));
    const QString version = ReadVersionRecord(bytes);
    if (version == u"0")
        return fail(QStringLiteral("%1 carries no version record").arg(program));
    const auto executable = QFileDevice::Permissions(0x7755); // rwxr-xr-x
    if (!writeFile(folder + QStringLiteral("/Orvello"), bytes, executable) ||
        !writeFile(folder + QStringLiteral("/Orvello.sig"), UpdateSignature::sign(bytes, key)) ||
        !writeFile(folder + QStringLiteral("/versioninfo.txt"), version.toLatin1()))
        return fail(QStringLiteral("cannot write into %1").arg(folder));
    std::printf("published %s\n", qPrintable(version));
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString command = args.value(1);
    if (command == u"keygen" && args.size() == 3) {
        const SigningKeyPair pair = UpdateSignature::generateKeyPair();
        if (pair.privateKey.isEmpty())
            return fail(QStringLiteral("no key pair could be made"));
        if (!writeFile(args.at(2), pair.privateKey.toBase64() + '\n', QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return fail(QStringLiteral("cannot write %1").arg(args.at(2)));
        std::printf("%s\n", pair.publicKey.toBase64().constData());
        return 0;
    }
    if ((command == u"public" && args.size() == 3) || (command == u"sign" && args.size() == 4) ||
        (command == u"publish" && args.size() >= 5)) {
        const QByteArray key = readPrivateKey(args.at(2));
        if (key.isEmpty())
            return fail(QStringLiteral("%1 holds no private key").arg(args.at(2)));
        if (command == u"public") {
            std::printf("%s\n", UpdateSignature::publicKeyOf(key).toBase64().constData());
            return 0;
        }
        if (command == u"publish")
            return publish(key, args);
        QByteArray bytes;
        if (!readFile(args.at(3), &bytes))
            return fail(QStringLiteral("cannot read %1").arg(args.at(3)));
        if (!writeFile(args.at(3) + QStringLiteral(".sig"), UpdateSignature::sign(bytes, key)))
            return fail(QStringLiteral("cannot write %1.sig").arg(args.at(3)));
        return 0;
    }
    std::fprintf(stderr, "usage: orvello-sign keygen KEY | public KEY | sign KEY FILE | "
                         "publish KEY PROGRAM FOLDER [--as-version A.B.C.D]\n");
    return 2;
}
