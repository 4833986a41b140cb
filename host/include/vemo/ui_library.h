// Functions of user-interface libraries, looked up by name: the module shows
// things through libraries of the interactive session that a batch host may
// not have, so a missing library or function is an answer, not an error.
#pragma once

// The function of the library, or null when either is missing. A library
// named without a folder is searched in the folders of the environment
// variable KEELFORM_UI_LIBRARY_PATH (separated by ":"), then where the
// system's loader looks; one named with a folder is taken as it is. Each
// library is loaded once, with its symbols kept to itself, and stays loaded;
// each function is looked up once: what was missing stays missing for the
// session.
void* UI_ask_library_function(const char* library, const char* function);
