// File times through statx, which reports the birth time where the file
// system keeps one; stat's modification time stands in for it elsewhere.
#include "vemo/file_time.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>

bool ENV_ask_file_times(const char* path, std::time_t* created, std::time_t* modified) {
    if (created) *created = 0;
    if (modified) *modified = 0;
    if (!path || !*path) return false;
    struct statx info;
    if (statx(AT_FDCWD, path, 0, STATX_BTIME | STATX_MTIME, &info) != 0) return false;
    const std::time_t mtime = static_cast<std::time_t>(info.stx_mtime.tv_sec);
    if (modified) *modified = mtime;
    if (created) *created = (info.stx_mask & STATX_BTIME) ? static_cast<std::time_t>(info.stx_btime.tv_sec) : mtime;
    return true;
}

std::string ENV_format_date_time(std::time_t time) {
    if (time == 0) return "";
    // The local offset is the one in force at that time (summer time included).
    std::tm local{};
    localtime_r(&time, &local);
    // Room for any field a broken clock or file system can give, not only
    // for four-digit years: the text is never cut short.
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}
