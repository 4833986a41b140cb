// Environment and customer defaults.
//
// Customer defaults come from built-in values that the host and module add,
// overridden by a defaults file named by KEELFORM_DEFAULTS: one "key = value"
// a line, "#" starts a comment line, blank lines are ignored. The file is read
// on first use; PMAN_reset forgets what was read (part close, tests).
#pragma once
#include <map>
#include <string>

// Value of an environment variable, or null when unset.
const char* ENV_translate_variable(const char* name);
// The text with $NAME, ${NAME} and %NAME% replaced by the environment's
// values, as host memory the caller frees; null for a null text or when a
// variable it names is not set.
char* ENV_expand_variables(const char* text);
// A file name with its environment references $NAME and ${NAME} expanded
// ("%" is an ordinary character of a name), as host memory the caller
// frees; null for a null name or when a variable it names is not set.
char* ENV_expand_name(const char* name);

// Whether the path names an existing regular file (false for null, folders
// and what cannot be reached).
bool CFI_is_file(const char* path);

// Checks the host's settings as the environment gives them now, so that a
// wrong one stops start-up instead of surfacing, or being ignored, later:
// KEELFORM_DEFAULTS names a regular, readable file whose every line is well
// formed (it is read here), KEELFORM_SYSLOG can be opened for appending (it
// stays open), KEELFORM_CHECK_LEVEL is a valid level. Raises ERROR_BAD_SETTING
// naming the variable, or ERROR_PMAN_MALFORMED_FILE naming file and line.
void ENV_check_settings();

// Each raises ERROR_PMAN_UNKNOWN_KEY for a key nobody defined, and
// ERROR_PMAN_MALFORMED_FILE when the defaults file has a bad line.
double PMAN_ask_real(const char* key);  // a non-numeric value gives NaN
int PMAN_ask_int(const char* key);      // a non-integer value raises ERROR_PMAN_BAD_VALUE
// Returns host memory (SM_alloc) that the caller frees with SM_free.
char* PMAN_ask_string(const char* key);
// A default holding a list: its items are separated by ";", each without the
// blanks around it, empty items left out (an empty value is an empty list).
// An array of `count` host strings; the caller frees each string and then the
// array with SM_free (null and 0 for an empty list). Raises ERROR_NULL_PTR
// for null outputs.
void PMAN_ask_string_list(const char* key, int* count, char*** values);
// true/yes/on/1 and false/no/off/0, any case; else ERROR_PMAN_BAD_VALUE.
bool PMAN_ask_logical(const char* key);

// Adds or replaces a built-in default (the file still overrides it).
void PMAN_set_builtin(const char* key, const char* value);
// The built-in defaults as they stand, and putting such a set back in place
// of the current one: what PMAN_set_builtin changed lasts for the rest of the
// process otherwise.
std::map<std::string, std::string> PMAN_ask_builtins();
void PMAN_set_builtins(const std::map<std::string, std::string>& builtins);
// Forgets the values read from the defaults file; the next ask reads it again.
void PMAN_reset();
