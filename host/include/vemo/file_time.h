// File times as the host reports them, and the host's date formatter.
#pragma once
#include <ctime>
#include <string>

// The file's creation time (its birth time where the file system records
// one, else its modification time) and its modification time, in seconds
// since the epoch. False (both 0) when there is no file at the path.
bool ENV_ask_file_times(const char* path, std::time_t* created, std::time_t* modified);
// The host's day-and-time text of a time: the time plus the local offset
// from UTC, written "2026-12-17 02:16:47" (C locale). A zero time gives "".
std::string ENV_format_date_time(std::time_t time);
