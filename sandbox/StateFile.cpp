#include "StateFile.h"

#include "CatalogueJson.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

bool StateFile::exists() const {
    return QFile::exists(path);
}

bool StateFile::load(Catalogue* out, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    const QByteArray json = file.readAll();
    if (!catalogueFromJson(json, out, error)) {
        *error = path + QStringLiteral(": ") + *error;
        return false;
    }
    written = json;
    return true;
}

bool StateFile::save(const Catalogue& catalogue, QString* error) {
    QJsonObject shops = catalogueToJson(catalogue);
    shops.remove(QStringLiteral("vendor")); // the vendor's texts start from the catalogue every run
    const QByteArray json = QJsonDocument(shops).toJson(QJsonDocument::Indented);
    if (json == written)
        return true;
    // A run cut short while writing leaves the previous state, never half of one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit()) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    written = json;
    return true;
}
