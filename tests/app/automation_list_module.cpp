// A module for keelform info --automation: its list names four classes, of
// which it registers one in full and announces one more; one class marked
// built is missing and one is marked off.
#include "vemo/jam.h"
#include "vemo/property.h"

#define LIST_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void listModuleInit() {}
void listModuleTerm() {}

class ListModuleOwner : public Vemo::JAM::TaggedObjectPropertyOwner {};

Vemo::JAM::IJAInterface g_listModuleJournalled;
Vemo::JAM::IJAInterface g_listModuleUnjournalled;
ListModuleOwner g_listModuleOwner;

struct ListModuleRegistration {
    ListModuleRegistration()
        : registered("Test.Registered", listModuleInit, listModuleTerm),
          interfaces("Test.Registered", &g_listModuleJournalled, &g_listModuleUnjournalled),
          announced("Test.Announced", listModuleInit, listModuleTerm) {
        JAM_register_creator_method_name("Test.Collection", "CreateRegistered");
        Vemo::JAM::PropertyMapper::RegisterPropertyOwner("Test.Registered", "TaggedObject", &g_listModuleOwner);
    }
    Vemo::JAM::FileInitializer registered;
    Vemo::JAM::ClassInitializer interfaces;
    Vemo::JAM::FileInitializer announced;
} g_listModuleRegistration;

}  // namespace

LIST_MODULE_EXPORT void SHIP_init_error_table() {}

LIST_MODULE_EXPORT const char* KEELFORM_automation_classes() {
    return "Test.Registered\t1\t1\t1\tTest.Collection\tCreateRegistered\t1\n"
           "Test.Announced\t1\t0\t-\t-\t-\t-\n"
           "Test.Missing\t1\t1\t1\tTest.Collection\tCreateMissing\t1\n"
           "Test.Off\t0\t0\t0\t-\t-\t-\n";
}
