// The summary of a standard-part update, shown by the ship user interface
// when the session has it.
#pragma once
#include "ship/no/ind/core/ship_export.h"

namespace Vemo {
namespace Ship {

// The ship user-interface library, and its function that shows a text.
constexpr const char* kShipUiLibrary = "libkeelform_ship_ui.so";
constexpr const char* kShipUiShowInformation = "UICOMPSHIP_STDPART_UTILS_show_information";

// Passes the text to the ship user interface's information function (the
// library loaded and the function looked up once). False, nothing shown,
// when the library or the function is missing, or for a null text.
KEELFORM_EXPORT bool StdPartShowInformation(const char* text);

}  // namespace Ship
}  // namespace Vemo
