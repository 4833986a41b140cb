// Where the standard-part configuration comes from: a file, or a dataset of
// the product-data store whose local copy lives only while it is read.
#include <cstdio>
#include <memory>
#include <string>

#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/core/ship_utils_pdm.h"
#include "ship/no/ind/stdparts/Ship_StandardPartXMLConfigParser.h"
#include "ship/no/ind/stdparts/Ship_StdPartUtils.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/pdm.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

StandardPartXMLConfigParser* SHIP_STDPART_UTILS_ReadStdPartConfiguration() {
    std::string file;
    bool exported = false;
    if (PMAN_ask_int("PMAN_Ship_StandardPartFramework_Configuration_retrieveFrom") == 1 &&
        RTENV_ask_zanmanager_active()) {
        const std::string jv = CustomerDefault("PMAN_Ship_StandardPartFramework_Configuration_JV");
        char* local = nullptr;
        if (int code = SHIP_UTILS_export_managed_dataset(jv.c_str(), "Text", &local))
            ERROR_raisef(__FILE__, __LINE__, code, "Cannot open JV file %s.", jv.c_str());
        file = local ? local : "";
        SM_free(local);
        exported = true;
    } else {
        const std::string win = CustomerDefault("PMAN_Ship_StandardPartFramework_Configuration_WIN");
        char* expanded = ENV_expand_name(win.c_str());
        file = expanded ? expanded : win;
        SM_free(expanded);
    }
    // The exported copy goes once it is read, whatever the reading gave.
    struct RemoveExport {
        const std::string& path;
        bool active;
        ~RemoveExport() {
            if (active && !path.empty()) std::remove(path.c_str());
        }
    } removeExport{file, exported};
    auto parser = std::make_unique<StandardPartXMLConfigParser>();
    parser->Init(file.c_str());
    return parser.release();
}

}  // namespace Ship
}  // namespace Vemo
