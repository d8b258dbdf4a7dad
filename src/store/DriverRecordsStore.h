#pragma once

#include "records/DriverRecords.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// Personal data of a profile's holder, one text per column of the UserInfo table, in the
// table's column order. No portal page supplies it; the store keeps the row for the file format.
struct UserInfoPageData {
    static constexpr int kFieldCount = 25;
    // Column names, in order.
    static const QStringList &columnNames();

    std::array<OptionalText, kFieldCount> fields;

    // Replaces every absent field by the empty text.
    void convertNullToEmptyString();
};

// One download of a profile, as handed to DbManager::storeData. A missing part is logged and
// skipped by the store.
struct DriverDataSet {
    std::optional<GeneralInfoPageData> generalInfoData;              // "generalInfoDataKey"
    std::optional<DriverLicenseHistoryPageData> driverLicenseHistoryData; // "driverLicenseHistoryDataKey"
    std::optional<UserInfoPageData> userInfoData;                    // "userInfoDataKey"
};

// The Password column of Users holds the password encrypted by PasswordVault (its "aes256gcm:"
// form), or the empty text when no password is kept. Any other value was written by an older
// release, which kept the password itself there, or by an earlier build, which kept this prefix
// followed by the account of a keyring entry holding the password; both are encrypted when the
// database is opened.
inline constexpr const char *kPasswordReferencePrefix = "keyring:";
