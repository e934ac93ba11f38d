#pragma once
// Values the program needs but does not keep in its database: server addresses, built-in
// credential pairs, keys. Read from "orvello.ini" in the program folder, each with a
// compiled-in default. Secret values are never written to a log or the debug pane.
#include <QString>

namespace Setting {
// Marketplace gateway and pages.
inline constexpr auto GatewayRestUrl = "gateway/restUrl";
inline constexpr auto GatewayRootUrl = "gateway/rootUrl";
inline constexpr auto ContainerUrl = "gateway/containerUrl";
inline constexpr auto AlternateContainerUrl = "gateway/alternateContainerUrl";
inline constexpr auto LoginUrl = "gateway/loginUrl";
inline constexpr auto PlatformHomeUrl = "gateway/platformHomeUrl";
inline constexpr auto CloudServiceUrl = "gateway/cloudServiceUrl";
inline constexpr auto RelayDefaultAddress = "relay/defaultAddress";
// Built-in application credentials.
inline constexpr auto BuiltInKey1 = "credentials/key1";
inline constexpr auto BuiltInSecret1 = "credentials/secret1";
inline constexpr auto BuiltInKey2 = "credentials/key2";
inline constexpr auto BuiltInSecret2 = "credentials/secret2";
// Vendor services.
inline constexpr auto VendorServiceBase = "vendor/serviceBase";
inline constexpr auto UpdateServerBase = "vendor/updateBase";
// The public key (base64 of its raw 32 bytes) release files are signed with; the updater installs
// nothing else.
inline constexpr auto UpdatePublicKey = "update/publicKey";
inline constexpr auto FeedbackMail = "vendor/feedbackMail";
// The desktop's calculator: program names separated by ";", the first one found is started.
inline constexpr auto CalculatorPrograms = "tools/calculator";
// Item pages.
inline constexpr auto TaobaoItemPrefix = "items/taobaoPrefix";
inline constexpr auto TmallItemPrefix = "items/tmallPrefix";
// The marketplaces' registrable domains (a shop address is a host below one of them), and an HTTP
// proxy ("host:port") the shop search pages go through, empty for none (the demo's sandbox).
inline constexpr auto TaobaoDomain = "shops/taobaoDomain";
inline constexpr auto TmallDomain = "shops/tmallDomain";
inline constexpr auto ShopPageProxy = "shops/pageProxy";
// Account password protection.
inline constexpr auto AccountDesKey = "accounts/desKey";
inline constexpr auto TextAlphabet = "accounts/textAlphabet";
// Days the push journal keeps a run.
inline constexpr auto JournalKeepDays = "journal/keepDays";
// The check before a stock push: limits in percent of the paired SKUs, and the stock kept back.
inline constexpr auto GuardZeroPercent = "guard/zeroPercent";
inline constexpr auto GuardChangePercent = "guard/changePercent";
inline constexpr auto GuardReserve = "guard/reserve";
} // namespace Setting

class AppSettings {
public:
    // Reads the settings file of the program folder (missing file: all defaults), taking group's
    // and others' rights off it first. False when the file could not be read whole (keys it holds
    // were not read, and keep their defaults).
    static bool load();
    // The value of `key`, or its compiled-in default.
    static QString value(const char* key);
    // For tests and the demo: override one value for this run.
    static void override(const char* key, const QString& value);
    static QString defaultValue(const char* key);
    static bool isSecret(const char* key);
};
