#include "client/maintenance/settings_backup.h"

#include "platform/file_system.h"
#include "shared/single_entry_zip.h"

#include <array>

namespace quillet::maintenance {
namespace {

constexpr std::array<const char*, 7> kWeekdayNames{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

std::string Join(const std::string& folder, const std::string& name) {
    return folder + platform::kPathSeparator + name;
}

}  // namespace

int WeekdayOf(const platform::LocalTime& date) {
    // Days since 1 March of year 0 (proleptic Gregorian), which puts the leap day at a year's end.
    const int year = date.month <= 2 ? date.year - 1 : date.year;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = year - era * 400;
    const int monthFromMarch = (date.month + 9) % 12;
    const int dayOfYear = (153 * monthFromMarch + 2) / 5 + date.day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const long long days = static_cast<long long>(era) * 146097 + dayOfEra;
    // Day 0 of this count, 1 March 0000, was a Wednesday (index 2).
    return static_cast<int>(((days + 2) % 7 + 7) % 7);
}

std::string SettingsBackupPath(const std::string& baseFolder, const platform::LocalTime& date) {
    return Join(Join(baseFolder, "Backup"), std::string("SettingsBackup_") + kWeekdayNames[WeekdayOf(date)] + ".zip");
}

bool BackupSettings(const std::string& baseFolder, const platform::LocalTime& now) {
    const std::string archive = SettingsBackupPath(baseFolder, now);
    const std::string configuration = Join(Join(baseFolder, "Config"), "QuilletClient.xml");
    const std::string fresh = archive + ".new";
    (void)platform::RemoveFile(fresh);
    // The configuration holds the stored passwords and the global key: so does its backup, which
    // only this user may read from its first byte on.
    if (!WriteSingleEntryZip(fresh, "QuilletClient.xml", configuration, ArchiveAccess::Private)) {
        (void)platform::RemoveFile(fresh);
        return false;
    }
    if (!platform::RenameReplace(fresh, archive)) {
        (void)platform::RemoveFile(fresh);
        return false;
    }
    return true;
}

}  // namespace quillet::maintenance
