// Components for programs and journals: the part's component assembly
// ("Assemblies.ComponentAssembly.AddComponent"), a loaded part added as a
// component of the assembly part at a base point. What comes back is the
// new component's part occurrence under the assembly's root, the object
// assembly commands pick.
#include "jam_internal.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"

namespace Vemo {
namespace {

// One entry point does the work and can be reached directly or through the adapter, which unpacks
// a JAM::Call into the same arguments. RunHostBody gets two lambdas: the first describes the
// object, the inputs and the result, the second carries the operation out. The class and struct
// pointers here are used by that description and are filled by the constructor of the static
// ComponentAutomation object, so a call must not come before that constructor has run.
JAM_type_class_s* g_assembly = nullptr;
JAM_type_class_s* g_component = nullptr;
JAM_type_class_s* g_assemblyPart = nullptr;
JAM_type_struct_s* g_assemblyPoint3d = nullptr;

// Declared ahead because the entry point passes the adapter to RunHostBody, while the adapter's
// body in turn calls the entry point.
void addComponentAdapter(JAM::Call& call);

}  // namespace
}  // namespace Vemo

using namespace Vemo;

int XJA_COMPONENT_ASSEMBLY_add_component(void* assembly, tag_t part, const TEXT_s* referenceSet,
                                         const TEXT_s* componentName, const double basePoint[3], int layer,
                                         tag_t* component) {
    return JAM::Internal::RunHostBody(
        g_assembly, 0, "AddComponent", addComponentAdapter,
        [&] {
            JAM_this_ptr(assembly);
            JAM_in_tag(g_assemblyPart, &part, "parttoadd");
            JAM_in_utf8_string(referenceSet, "referenceset");
            JAM_in_utf8_string(componentName, "componentname");
            JAM_in_struct(g_assemblyPoint3d, basePoint, "basepoint");
            JAM_in_int(&layer, "layer");
            JAM_result_tag(g_component, component, "component");
        },
        [&] {
            if (!basePoint || !component) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            PART_part* parent = JAM::Internal::PartOfObject(assembly, "assembly");
            PART_part* child = JAM::Internal::PartOfObject(OM::TAG_ask_pointer_of_tag(part), "part to add");
            // A row-major 4x4 matrix without rotation or scale. The base point sits in the last
            // column, so (10, 20, 30) puts 10, 20 and 30 at indices 3, 7 and 11.
            const double placement[16] = {1, 0, 0, basePoint[0], 0, 1, 0, basePoint[1],
                                          0, 0, 1, basePoint[2], 0, 0, 0, 1};
            tag_t made = NULL_TAG;
            if (int code = ASSY_add_part_to_assembly(parent, child, componentName ? TEXT_ask_utf8(componentName) : "",
                                                     referenceSet ? TEXT_ask_utf8(referenceSet) : "", layer,
                                                     placement, &made))
                JAM::Internal::Raise(code, "%s cannot be added to %s (layer %d)", PART_ask_name(child).str().c_str(),
                                     PART_ask_name(parent).str().c_str(), layer);
            *component = NULL_TAG;
            // The tag in made is matched against the component of each child occurrence, because
            // the caller gets the occurrence and not made itself. The NULL_TAG set just before is
            // what shows afterwards that no child matched.
            for (tag_t occ : ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(parent)))
                if (OCC_ask_component(occ) == made) *component = occ;
            if (!*component)
                JAM::Internal::Raise(PART_ERR_INVALID_PART, "the component of %s has no occurrence",
                                     PART_ask_name(child).str().c_str());
        });
}

namespace Vemo {
namespace {

void addComponentAdapter(JAM::Call& call) {
    // The indices follow the order in which the entry point describes its arguments, with the
    // object itself not counted: the part is 0, the layer 4 and the result 5. A change of order on
    // one side needs the same change on the other.
    call.SetResult(XJA_COMPONENT_ASSEMBLY_add_component(call.Object(), call.InTag(0), call.InText(1), call.InText(2),
                                                        call.InStruct(3), call.InInt(4), call.Out<tag_t>(5)));
}

struct ComponentAutomation {
    ComponentAutomation() {
        g_assembly = JAM_create_class("Assemblies.ComponentAssembly", "TaggedObjectCollection");
        JAM_declare_object_class(g_assembly, "Vemo::PART_part");
        g_component = JAM_lookup_or_create_class("Assemblies.Component");
        g_assemblyPart = JAM_lookup_or_create_class("Part");
        g_assemblyPoint3d = JAM_lookup_struct("Point3d");
        JAM_declare_call_adapter(g_assembly, 0, "AddComponent", addComponentAdapter);
    }
} g_componentAutomation;

}  // namespace
}  // namespace Vemo
