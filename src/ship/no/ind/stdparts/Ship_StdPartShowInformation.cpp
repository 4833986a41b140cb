/*
 * Looks the library function up by name on the first call only and keeps the pointer, so a failed
 * lookup also stays for later calls.
 */
#include "ship/no/ind/stdparts/Ship_StdPartShowInformation.h"

#include "vemo/ui_library.h"

namespace Vemo {
namespace Ship {

bool StdPartShowInformation(const char* text) {
    typedef void (*ShowInformation)(const char*);
    static const ShowInformation show =
        reinterpret_cast<ShowInformation>(UI_ask_library_function(kShipUiLibrary, kShipUiShowInformation));
    if (!show || !text) return false;
    show(text);
    return true;
}

}  // namespace Ship
}  // namespace Vemo
