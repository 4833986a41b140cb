// The profile name a collar plate's library sketch is chosen by.
#pragma once
#include <string>

// "<parameter>_<size>" of a profile's two texts when it has both; the one it
// has alone when it has only one (no separator stands for the missing one,
// so that a profile marked by its size alone names "<size>__<plate>"); ""
// when it has neither.
inline std::string SteelCollarPlateProfileName(bool hasParameter, const std::string& parameter, bool hasSize,
                                               const std::string& size) {
    if (hasParameter && hasSize) return parameter + "_" + size;
    if (hasParameter) return parameter;
    if (hasSize) return size;
    return std::string();
}
