#pragma once
// BackupSettings: the rolling week of configuration backups, one archive per weekday in the
// "Backup" folder, each holding "QuilletClient.xml".

#include "platform/local_time.h"

#include <string>

namespace quillet::maintenance {

// 0 for Monday up to 6 for Sunday (Gregorian calendar).
[[nodiscard]] int WeekdayOf(const platform::LocalTime& date);
// "<base>/Backup/SettingsBackup_Tue.zip" for a Tuesday.
[[nodiscard]] std::string SettingsBackupPath(const std::string& baseFolder, const platform::LocalTime& date);

// Replaces the archive of the date's weekday with one holding "<base>/Config/QuilletClient.xml".
// The new archive is built beside the old one and only then takes its name, so a missing
// configuration or a failed write leaves last week's archive in place. false on any failure,
// which the client does not report.
bool BackupSettings(const std::string& baseFolder, const platform::LocalTime& now);

}  // namespace quillet::maintenance
