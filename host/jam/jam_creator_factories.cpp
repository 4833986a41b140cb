// Creator methods served by a library's exported factories
// (JAM_register_creator_method_factory): a library that has no creator
// functions of its own hands over a factory per creator method, and the host
// runs it as the member of the creator class, announced, journalled and
// answered like any creator's call.
#include <string>

#include "jam_internal.h"
#include "vemo/error.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/part.h"

namespace Vemo {
namespace JAM {
namespace Internal {

void FactoryCreatorAdapter(Call& call) {
    const std::string creatorName = call.MemberClass();
    const std::string method = call.MemberName();
    auto& factories = registry().factoryCreators;
    auto found = factories.find({creatorName, method});
    // Run other than by name (or after its library let it go), the adapter
    // cannot tell which factory is meant.
    if (found == factories.end())
        Raise(JAM_ERR_UNKNOWN_MEMBER, "%s has no method %s served by a factory",
              creatorName.empty() ? "the call" : creatorName.c_str(), method.c_str());
    const FactoryCreator creator = found->second;
    JAM_type_class_s* creatorClass = FindClass(creatorName);
    JAM_type_class_s* resultClass = EnsureClass(creator.resultClass);
    if (!creatorClass || !resultClass)
        Raise(JAM_ERR_UNKNOWN_CLASS, "unknown class %s",
              creatorClass ? creator.resultClass.c_str() : creatorName.c_str());

    // The call's own storage: the caller reads the result there once the call
    // is over.
    void** made = call.Out<void*>(0);
    call.SetResult(RunHostBody(
        creatorClass, 0, method.c_str(), FactoryCreatorAdapter,
        [&] {
            JAM_this_ptr(call.Object());
            JAM_result_ptr(resultClass, made, "builder");
        },
        [&] {
            if (!creator.factory) Raise(ERROR_NULL_PTR, "%s.%s has no factory", creatorName.c_str(), method.c_str());
            PART_part* part = PartOfObject(call.Object(), "collection");
            // What the factory makes belongs to the collection's part.
            OM::PartitionScope scope(PART_ask_partition(part));
            void* object = creator.factory(part->ask_tag());
            // A creator that made nothing failed: nothing is bound to a
            // journal's variable or handed to a program.
            if (!object)
                Raise(ERROR_NULL_PTR, "the factory of %s.%s made no %s", creatorName.c_str(), method.c_str(),
                      creator.resultClass.c_str());
            *made = object;
        }));
}

}  // namespace Internal
}  // namespace JAM
}  // namespace Vemo
