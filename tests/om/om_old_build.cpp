// An earlier build of the test schema, for the part-file version tests:
//   om_old_build write FILE   saves one object of the older class version
//   om_old_build read FILE    loads FILE and prints what it holds, or the error
#include <cstdio>
#include <cstring>

#include "ship/no/ind/OmTest_Evolving_SchemaRegistrant.h"
#include "vemo/part_file.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    using namespace Vemo::OmTest;
    try {
        if (!std::strcmp(argv[1], "write")) {
            std::uint32_t p = Vemo::OM::OM_create_partition();
            Vemo::OM::OM_set_current_partition(p);
            Evolving* e = EvolvingFactory::Create();
            e->SetA(12);
            e->SetB("twelve");
            PART_FILE_save(p, argv[2]);
            return 0;
        }
        std::uint32_t p = PART_FILE_load(argv[2]);
        for (Vemo::OM::Object* o : Vemo::OM::OM_ask_partition_objects(p)) {
            auto* e = static_cast<Evolving*>(o);
            std::printf("%s a=%d b=%s\n", OM_ask_class_name(o->GetClassId()), e->GetA(), e->GetB());
        }
    } catch (Vemo::Error::Exception& e) {
        std::printf("error %d: %s\n", e.askCode(), e.askText().c_str());
        return 1;
    }
    return 0;
}
