#pragma once
// Program versions as the updater compares them: four numbers, major first, so that 3.10.0.0 is
// newer than 3.9.0.0 (which a comparison of the texts gets wrong).
#include <QString>
#include <array>
#include <optional>

struct ProgramVersionNumber {
    std::array<quint32, 4> parts{};

    // "a.b.c.d" with one to four numbers (missing ones count as 0), surrounding white space
    // ignored; "0" is the version of a file without one. Nothing for any other text.
    static std::optional<ProgramVersionNumber> parse(const QString& text);
    auto operator<=>(const ProgramVersionNumber&) const = default;
};

// "(12.34KB)" below 1048576 bytes, "(1.00MB)" from there on: the download's size as the window shows it.
QString DownloadSizeText(qint64 bytes);
