// The sheet-extrusion builder.
#include <algorithm>
#include <new>

#include "vemo/error.h"
#include "vemo/extrude_builder.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature_body.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/part.h"

namespace Vemo {

// Collects the inputs of a sheet extrusion and turns them either into a feature or into preview
// bodies. Both ways first run validate_nothrow and then take the same snapshot from Inputs, so a
// preview and a commit work from equal data. The builder only creates: an existing feature record
// is refused by the factory and again at commit.
int ExtrudeBuilderClassId = 0;

ExtrudeBuilder::~ExtrudeBuilder() = default;

OM::Object* ExtrudeBuilder::CreateObject(void* memory, int classId, void* context) {
    return memory ? new (memory) ExtrudeBuilder(classId, context) : nullptr;
}

ExtrudeBuilder* ExtrudeBuilder::Create(CM_part* part, double distanceTolerance, double angleTolerance,
                                       double chainingTolerance) {
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "No part for the extrude builder.");
    // The builder is created in the partition of its part, so the scope has to stand before
    // OM_create_object.
    OM::PartitionScope scope(PART_ask_partition(CM_ask_part(part)));
    auto* b = static_cast<ExtrudeBuilder*>(OM_create_object(ExtrudeBuilderClassId));
    b->init_feat_builder(part, nullptr);
    b->m_tolerances[0] = distanceTolerance;
    b->m_tolerances[1] = angleTolerance;
    b->m_tolerances[2] = chainingTolerance;
    return b;
}

// Keeps each element once, in order of first use: calls with 2, 5 and 2 leave {2, 5}.
void ExtrudeBuilder::ApplyElementOperation(int element) {
    if (std::find(m_leftOut.begin(), m_leftOut.end(), element) == m_leftOut.end()) m_leftOut.push_back(element);
}

int ExtrudeBuilder::validate_nothrow() {
    if (!m_section) return MODL_ERR_NO_SECTION;
    double d[3];
    // Only the success of the query counts here; the components in d are dropped. A direction
    // object that yields no direction gets the same code as a missing one.
    if (!m_direction || !DIRR_ask_direction(m_direction, d)) return MODL_ERR_NO_DIRECTION;
    return 0;
}

// The two text fields point into m_start and m_end instead of copying them. The result must
// therefore be used while the builder lives and before either string changes.
EXTRUDE_SHEET_inputs_s ExtrudeBuilder::Inputs() const {
    EXTRUDE_SHEET_inputs_s in;
    in.section = m_section;
    in.directionObject = m_direction;
    in.startText = m_start.c_str();
    in.endText = m_end.c_str();
    in.distanceTolerance = m_tolerances[0];
    in.angleTolerance = m_tolerances[1];
    in.chainingTolerance = m_tolerances[2];
    in.leftOut = m_leftOut;
    in.bodyType = m_bodyType;
    in.booleanType = m_booleanType;
    in.target = m_target;
    return in;
}

// The caller must pass a pointer to a null record. A record already set is raised as an error,
// while incomplete inputs come back as a return code and leave the record null.
int ExtrudeBuilder::commit_feature(FEATURE_RECORD** record) {
    if (*record) ERROR_raise(__FILE__, __LINE__, EXTRUDE_ERR_NOT_EXTRUDE, "The extrude builder only creates.");
    if (int code = validate_nothrow()) return code;
    *record = EXTRUDE_SHEET_create(ask_cm_part(), Inputs());
    return 0;
}

// The return value is the list of bodies, so a validation code is raised here instead of returned.
// Each kernel body is also entered in the part as a free body, and the tags returned are those of
// the kernel bodies.
std::vector<tag_t> ExtrudeBuilder::CreatePreviewBodies() {
    if (int code = validate_nothrow()) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    PART_part* part = CM_ask_part(ask_cm_part());
    std::vector<tag_t> bodies = EXTRUDE_SHEET_make_kernel_bodies(Inputs());
    for (tag_t b : bodies) SOLID_create_free_body(part, b);
    return bodies;
}

EXTRUDE_BUILDER* EXTRUDE_BUILDERFactory::extrude_data(CM_part* part, FEATURE_RECORD* record, double distanceTolerance,
                                                      double angleTolerance, double chainingTolerance) {
    // Refused before a builder exists, so nothing has to be destroyed on this path.
    if (record) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "The extrude builder does not edit features.");
    return ExtrudeBuilder::Create(part, distanceTolerance, angleTolerance, chainingTolerance);
}

namespace {
// A builder lives for one operation and is never saved.
OM::HostClassRegistration g_extrudeBuilderClass("Vemo::ExtrudeBuilder", "Vemo::JAX_FEAT_BUILDER",
                                                &ExtrudeBuilderClassId, 0, nullptr, 0, &ExtrudeBuilder::CreateObject,
                                                [](void*) -> unsigned int { return sizeof(ExtrudeBuilder); });
}  // namespace

}  // namespace Vemo
