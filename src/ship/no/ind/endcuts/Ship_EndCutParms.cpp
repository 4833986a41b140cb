// The end cut feature: what it depends on, how its update cuts the profile
// body it is placed on, the manufacturing texts it writes on the cut faces,
// and the reference values it gives its library sketches.
#include "ship/no/ind/Ship_EndCutParms_SchemaRegistrant.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_feature_tree.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/endcuts/Ship_EndCutAttr.h"
#include "ship/no/ind/endcuts/Ship_EndCutData.h"
#include "ship/no/ind/endcuts/Ship_EndCutUtils.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/debug.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_set.h"
#include "vemo/parent_select.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

// Given to the error calls as the source name in place of __FILE__.
const char* const kEndCutParmsSource = "src/ship/no/ind/Ship_EndCutParms";
// The angle expressions hold degrees and EndCutData works in radians; these two factors convert on
// the way in and out.
const double kEndCutParmsDegToRad = 0.01745329251994328;
const double kEndCutParmsRadToDeg = 57.29577951308235;
const double kEndCutParmsZero = 1e-10;
// The end cut's own codes pass through its update unchanged; any other
// failure reads as a failed feature.
const int kFirstEndCutCode = 3686150;
// Both ends of the range are included, and kEndCutParmsNotAnEnd is its last code. A new code
// outside the range would reach the user as a failed feature.
const int kLastEndCutCode = 3686160;
const int kEndCutParmsFeatureFailed = 3686151;
const int kEndCutParmsEdgeNotOnFace = 3686152;
const int kEndCutParmsNotAnEnd = 3686160;
// Host entity type of bodies and faces: such a limit is a limiting object,
// anything else (a datum plane) a limiting plane.
const int kSolidEntityType = 70;
// Tool labels of the web and toe tools' faces.
const int kWebToolBase = 1000;
// Limit faces are labelled from 6000 up in EndCutData, so web, toe and limit labels each start in
// a range of their own.
const int kToeToolBase = 5000;
const char* const kEndCutPerformanceFlag = "Ship_EndCut_performance";

// An expression that is not set counts as zero, which means no tilt, shear, offset or draft.
double EndCutParmsValueOf(const EXP_expression* e) { return e ? SHIP_UTILS_EvaluateExpressionRHS(e) : 0.0; }

// The kernel face (edge) a reference names now; 0 when it is unset or lost.
tag_t KernelFaceOf(const FACE_REFERENCE* reference) {
    // The path runs from the reference to the host face to the kernel face. The last step is
    // checked for life, since a host face can still name a kernel face that has gone.
    if (!reference) return NULL_TAG;
    tag_t face = FACEREF_ask_face(OM_ask_object_tag(reference));
    tag_t kernel = face ? TOPOL_ask_kernel_entity(face) : NULL_TAG;
    return Kernel::Alive(kernel) ? kernel : NULL_TAG;
}

tag_t KernelEdgeOf(const EDGE_REFERENCE* reference) {
    if (!reference) return NULL_TAG;
    tag_t edge = EDGEREF_ask_edge(OM_ask_object_tag(reference));
    tag_t kernel = edge ? TOPOL_ask_kernel_entity(edge) : NULL_TAG;
    return Kernel::Alive(kernel) ? kernel : NULL_TAG;
}

// Compares kernel tags, so both arguments must have been resolved already by the two functions
// above.
bool EdgeBelongsToFace(tag_t edge, tag_t face) {
    const std::vector<tag_t> faces = Kernel::EdgeFaces(edge);
    return std::find(faces.begin(), faces.end(), face) != faces.end();
}

// The limit object sorted as the geometry record takes it.
void SortLimit(tag_t object, unsigned* limitPlane, unsigned* limitObject) {
    *limitPlane = 0;
    *limitObject = 0;
    // At most one of the two outputs is set, and none without a limit. The choice is provisional
    // for a solid entity: EndCutData turns a planar face into a plane later.
    if (!object) return;
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(object, &type, &subtype);
    if (type == kSolidEntityType)
        *limitObject = object;
    else
        *limitPlane = object;
}

// "%U = %U" pairs of a sketch's stored properties, without the reference
// values the end cut drives itself and without empty values.
std::string ParameterList(const SteelFeatureSpreadsheetParms* slave) {
    // Names compare without regard to case. Sections with HEIGHT_REF = 200, R = 35 and an empty C
    // give "R = 35".
    static const char* const kDriven[] = {"HEIGHT_REF", "TILT_ANGLE_REF", "FLANGE_OFFSET_REF", "SHEAR_ANGLE_REF"};
    std::vector<UString> names, values;
    slave->ReadSpreadsheetProperties(&names, &values);
    std::string list;
    // Names and values are matched by position, so a longer list is read only as far as the
    // shorter one goes.
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
        if (values[i].str().empty()) continue;
        bool driven = false;
        for (const char* d : kDriven) driven = driven || strcasecmp(names[i].str().c_str(), d) == 0;
        if (driven) continue;
        if (!list.empty()) list += ", ";
        list += names[i].str() + " = " + values[i].str();
    }
    return list;
}

std::string EndCutParmsFormatted(const char* format, const std::string& label, double value) {
    // Numbers in the C locale, whatever the user's.
    return label + FormatC(format, value);
}

// Stops and deletes the update's performance monitor however it ends.
struct MonitorScope {
    std::unique_ptr<Debug::PerformanceMonitor> monitor;
    tag_t record = NULL_TAG;
    // May be called more than once: the first call gives up the monitor, and later calls, the
    // destructor's among them, find nothing to stop. The record must be set before the first call.
    void Stop() {
        if (!monitor) return;
        monitor->Stop(record);
        monitor.reset();
    }
    ~MonitorScope() { Stop(); }
};

}  // namespace

char* EndCutParms::ask_journal_class_name() const { return SM_string_copy(kJournalClassName); }

char* EndCutParms::ask_name_prefix() const {
    // The default arrives as a temporary string that ends with this statement, so its characters
    // have to be copied out.
    return SM_string_copy(Ship::CustomerDefault("PMAN_Ship_Feature_Identifier_End_Cut").c_str());
}

// Returns the web sketch first and the toe sketch second, or nothing at all. Callers go by these
// positions, so a missing slave or one of another class empties the list instead of shifting it.
std::vector<SteelFeatureSpreadsheetParms*> EndCutParms::AskSketchSlaves(const FEATURE_RECORD* record) {
    std::vector<SteelFeatureSpreadsheetParms*> sketches;
    if (!record) return sketches;
    std::vector<FEATURE_RECORD*> slaves = FREC_ask_slave_features(record);
    if (slaves.size() != 2) return sketches;
    for (FEATURE_RECORD* s : slaves) {
        FEATURE_PARMS* p = s ? s->GetParms() : nullptr;
        if (!p || !OM::IsSubClass(p->GetClassId(), SteelFeatureSpreadsheetParmsClassId)) return {};
        sketches.push_back(static_cast<SteelFeatureSpreadsheetParms*>(p));
    }
    return sketches;
}

// --- dependencies ------------------------------------------------------------------

void EndCutParms::ImplementGetParents(const FEATURE_RECORD* record, int, OM::Set* parents) const {
    // Does nothing for a record whose parameters are not an end cut's.
    if (!parents || !record || !record->GetParms() ||
        !OM::IsSubClass(record->GetParms()->GetClassId(), EndCutParmsClassId))
        return;
    if (m_placementEdge) parents->Insert(OM_ask_object_tag(m_placementEdge));
    if (m_placementFace) parents->Insert(OM_ask_object_tag(m_placementFace));
    // The limit is stored as a tag already, while edge and face are reference objects whose tags
    // have to be asked for.
    if (m_limitObject) parents->Insert(m_limitObject);
}

// The profile body is reached through the placement face, so without that face there is no body
// parent.
void EndCutParms::ImplementAskBodyParents(const FEATURE_RECORD*, OM::Set* parents) const {
    if (!parents || !m_placementFace) return;
    if (tag_t bref = CM_reference_ask_bref(OM_ask_object_tag(m_placementFace))) parents->Insert(bref);
}

void EndCutParms::ImplementAskUiParents(const FEATURE_RECORD*, int* count, CMCP_parent_select_c** parents) const {
    // Count and list are cleared before anything is appended, so a cut without references returns
    // an empty list rather than what the caller had there.
    if (!parents || !count) return;
    *parents = nullptr;
    *count = 0;
    if (m_placementFace) CMCP_append_parent_select(parents, count, OM_ask_object_tag(m_placementFace), "Placement Face");
    if (m_placementEdge) CMCP_append_parent_select(parents, count, OM_ask_object_tag(m_placementEdge), "Placement Edge");
    if (m_limitObject) CMCP_append_parent_select(parents, count, m_limitObject, "End Treatment Plane");
}

void EndCutParms::ImplementAskExps(const UString*, const UString*, std::vector<EXP_expression*>& exps,
                                   std::vector<UString>& descriptions) const {
    const std::pair<EXP_expression*, const char*> all[] = {{m_tiltAngle, "Tilt Angle"},
                                                           {m_shearAngle, "Shear Angle"},
                                                           {m_offset, "Offset"},
                                                           {m_draftOffset, "Draft Offset"},
                                                           {m_draftAngle, "Draft Angle"}};
    for (const auto& e : all) {
        // An expression that is not set is passed on as null, which keeps the two lists in step.
        exps.push_back(e.first);
        descriptions.emplace_back(e.second);
    }
}

// The two sketch slaves are logged for update and reported to the callback. Any number other than
// two means the sketches are not complete, and none is reported.
void EndCutParms::implement_ask_more_dependees(int, DependeeCallback callback, void* userData) {
    FEATURE_RECORD* record = AskOwningRecord();
    if (!record) return;
    std::vector<FEATURE_RECORD*> slaves = FREC_ask_slave_features(record);
    if (slaves.size() != 2) return;
    for (FEATURE_RECORD* slave : slaves) {
        tag_t tag = OM_ask_object_tag(slave);
        UPDATE_log_object_to_update(tag);
        if (callback) callback(tag, 0, userData);
    }
}

// --- the update ----------------------------------------------------------------------

int EndCutParms::ApplyFeature(const FEATURE_RECORD* constRecord, int, int, int, OM::Set*) {
    FEATURE_RECORD* record = const_cast<FEATURE_RECORD*>(constRecord);
    MonitorScope monitor;
    // Set before a monitor exists, because the scope's destructor hands this tag to the monitor on
    // whatever way out.
    monitor.record = OM_ask_object_tag(record);
    if ((RDEBUG_ask_check_level() > 0) && RDEBUG_is_token_on(kEndCutPerformanceFlag)) {
        monitor.monitor.reset(new Debug::PerformanceMonitor(kEndCutPerformanceFlag));
        ERROR_lprintf("Dumping to PERF file : %s\n", kEndCutPerformanceFlag);
    }
    FREC_set_tool_body(record, NULL_TAG);

    // Declared outside the try block so that the handler can clear the working attributes from the
    // body.
    tag_t profile = NULL_TAG;
    try {
        tag_t bref = m_placementFace ? CM_reference_ask_bref(OM_ask_object_tag(m_placementFace)) : NULL_TAG;
        profile = bref ? BREF_ask_wqtag_of_bref(bref) : NULL_TAG;
        tag_t face = KernelFaceOf(m_placementFace);
        if (!face) ERROR_raise(kEndCutParmsSource, __LINE__, MODL_ERR_FACE_NOT_LOADED, nullptr);
        tag_t edge = KernelEdgeOf(m_placementEdge);
        if (!edge) ERROR_raise(kEndCutParmsSource, __LINE__, MODL_ERR_EDGE_NOT_LOADED, nullptr);
        // Edge and face are resolved separately, and after a change to the profile both can be
        // alive without belonging together. The angles would then be measured about an edge that
        // is not on the end.
        if (!EdgeBelongsToFace(edge, face))
            ERROR_raise(kEndCutParmsSource, __LINE__, kEndCutParmsEdgeNotOnFace, nullptr);
        // A long face of the profile taken for its end would be cut as one:
        // the profile loses most of its length without a word.
        if (SHIP_ENDCUT_UTILS_is_section_face(FACEREF_ask_face(OM_ask_object_tag(m_placementFace))))
            ERROR_raise(kEndCutParmsSource, __LINE__, kEndCutParmsNotAnEnd, nullptr);

        unsigned limitPlane = 0, limitObject = 0;
        SortLimit(m_limitObject, &limitPlane, &limitObject);
        // Angles go in as radians and the offset in kernel units. With a limit, the given angles
        // are starting values that the record replaces where it can derive its own.
        EndCutData data(static_cast<int>(face), static_cast<int>(edge),
                        EndCutParmsValueOf(m_tiltAngle) * kEndCutParmsDegToRad,
                        EndCutParmsValueOf(m_shearAngle) * kEndCutParmsDegToRad,
                        EndCutParmsValueOf(m_offset) * Units::PartToKernel(), limitPlane, limitObject);

        std::vector<tag_t> outputFaces;
        data.ApplyEndTreatments(outputFaces);
        // At this point the list holds just the faces made by trimming to a limiting body. Later
        // the moved end face and the notch faces join it, which must not get limit labels.
        data.LabelLimitFaces(outputFaces, record);

        // The web and toe notches, each from its library sketch; a sketch
        // still being rebuilt by its slave contributes nothing this time.
        std::vector<tag_t> tools;
        // An empty list is no error: the cut is then made without notches.
        const std::vector<SteelFeatureSpreadsheetParms*> sketches = AskSketchSlaves(record);
        const int bases[] = {kWebToolBase, kToeToolBase};
        for (std::size_t i = 0; i < sketches.size(); ++i) {
            if (sketches[i]->GetSketchOutOfDate()) continue;
            const bool straight = EndCutData::IsStraightCut(sketches[i]);
            const int tool = data.CreateSketchTool(sketches[i]->GetSketchTag(), straight);
            // A sketch that yields no tool is passed over, so a plain end with no web or toe shape
            // still goes through.
            if (!tool) continue;
            tools.push_back(static_cast<tag_t>(tool));
            data.LabelToolBody(tool, record, bases[i]);
        }
        // The placement face survives when it was only turned and moved, and then it has to be
        // added to the output here. If the trim consumed it, the faces from the cut are in the
        // list already.
        if (Kernel::Alive(face)) {
            tag_t replaced = SHIP_ENDCUT_UTILS_replace_face(face, record);
            outputFaces.push_back(replaced ? replaced : face);
        }
        SHIP_ENDCUT_UTILS_boolean_tools(profile, tools, SHIP_ENDCUT_UTILS_subtract, outputFaces);

        // Draft offset and angle are handed over as the expressions hold them, without the factors
        // applied to the constructor's arguments.
        data.AddDraft(outputFaces, GetDraftType(), EndCutParmsValueOf(m_draftOffset), EndCutParmsValueOf(m_draftAngle));
        data.AddClearance(outputFaces);
        if (GetFeatureMfgDesignModeTag() == 3) data.AddBevels(outputFaces);

        std::vector<tag_t> alive;
        // Draft, clearance and bevels can consume faces listed earlier, and a dead tag must not be
        // given to the feature.
        for (tag_t f : outputFaces)
            if (Kernel::Alive(f)) alive.push_back(f);
        FREC_add_entities_to_feature_tag(record, alive);

        // Comes after the faces were added, since it writes on the faces it gets by asking the
        // feature for them.
        AssignAttributes(record);
        // The attributes on the profile serve this update alone, among them the link from a cut
        // face to its source that the limit labels need. They are therefore removed after the last
        // use, here and in the handler.
        if (Kernel::Alive(profile)) SHIP_ENDCUT_ATTR_remove_all(profile);
    } catch (std::exception& caught) {
        Error::Exception e = Error::Severe::Convert(caught);
        e.SetLocation(kEndCutParmsSource, __LINE__);
        try {
            if (Kernel::Alive(profile)) SHIP_ENDCUT_ATTR_remove_all(profile);
        } catch (Error::Exception& cleanup) {
            cleanup.Acknowledge();  // the cut's own failure is the one to report
        }
        monitor.Stop();
        const int code = e.askCode();
        // Code 3686152, edge not on face, goes out as it is. Any code outside the range is
        // acknowledged and replaced by 3686151, so that two errors are not pending at once.
        if (code >= kFirstEndCutCode && code <= kLastEndCutCode) throw e;
        e.Acknowledge();
        ERROR_raise(kEndCutParmsSource, __LINE__, kEndCutParmsFeatureFailed, nullptr);
    }
    return 0;
}

// Writes the texts that drawings and lists read from the cut faces. Without both sketch slaves it
// leaves the faces as they are.
void EndCutParms::AssignAttributes(const FEATURE_RECORD* constRecord) {
    FEATURE_RECORD* record = const_cast<FEATURE_RECORD*>(constRecord);
    std::vector<SteelFeatureSpreadsheetParms*> sketches = AskSketchSlaves(record);
    if (sketches.size() != 2) return;

    std::string webList, webSize, toeList, toeSize;
    // A slave can exist without a sketch. For the web this means a straight cut, described by the
    // configured defaults; for the toe it means no toe texts.
    const bool web = sketches[0]->GetSketchTag() != NULL_TAG;
    const bool toe = sketches[1]->GetSketchTag() != NULL_TAG;
    if (web) {
        webSize = sketches[0]->GetSectionType().str();
        webList = ParameterList(sketches[0]);
    } else {
        webList = Ship::CustomerDefault("PMAN_Steel_Features_perpendicular_end_cut_attr_value");
        webSize = Ship::CustomerDefault("PMAN_Steel_Features_perpendicular_end_cut_attr_size");
    }
    if (toe) {
        toeSize = sketches[1]->GetSectionType().str();
        toeList = ParameterList(sketches[1]);
    }
    const double draftAngle = EndCutParmsValueOf(m_draftAngle), draftOffset = EndCutParmsValueOf(m_draftOffset);
    const double tilt = EndCutParmsValueOf(m_tiltAngle), shear = EndCutParmsValueOf(m_shearAngle),
                 offset = EndCutParmsValueOf(m_offset);
    // A plain cut with no shape and no values keeps the bare default text instead of a row of
    // zeros.
    const bool anyValue = std::fabs(draftAngle) > kEndCutParmsZero || std::fabs(draftOffset) > kEndCutParmsZero ||
                          std::fabs(tilt) > kEndCutParmsZero || std::fabs(shear) > kEndCutParmsZero ||
                          std::fabs(offset) > kEndCutParmsZero;
    if (web || toe || anyValue) {
        // Angles found by a neat trim are what the trim gave, not what was asked.
        const char* angleFormat =
            GetLimitType() == JA_END_CUT_BUILDER_LimitTypes_NeatTrim ? " = %5.2f (APPROXIMATE), " : " = %5.2f, ";
        // The separator is added only if something stands before it. Each value brings its own
        // trailing comma except the offset, which comes last: a draft angle of 5 reads " =  5.00,
        // " after its label.
        if (!webList.empty()) webList += ", ";
        webList += EndCutParmsFormatted(
            " = %5.2f, ", Ship::CustomerDefault("PMAN_Steel_Features_end_cut_taper_angle_attr_label"), draftAngle);
        webList += EndCutParmsFormatted(
            " = %5.2f, ", Ship::CustomerDefault("PMAN_Steel_Features_end_cut_taper_offset_attr_label"), draftOffset);
        webList += EndCutParmsFormatted(
            angleFormat, Ship::CustomerDefault("PMAN_Steel_Features_end_cut_tilt_angle_attr_label"), tilt);
        webList += EndCutParmsFormatted(
            angleFormat, Ship::CustomerDefault("PMAN_Steel_Features_end_cut_shear_angle_attr_label"), shear);
        webList += EndCutParmsFormatted(" = %5.2f",
                                        Ship::CustomerDefault("PMAN_Steel_Features_end_cut_offset_attr_label"), offset);
    }

    SHIP_UTILS_process_bulletin_board(record);
    const std::string type = Ship::CustomerDefault("PMAN_Ship_Feature_Identifier_End_Cut");
    for (tag_t face : FREC_ask_top_faces(record)) {
        // This value is also what CreateTrimBodies looks for when the profile later serves as a
        // limit itself, so both must use the same customer default.
        SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_TYPE", type.c_str());
        SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_PARAMETER", webList.c_str());
        SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_SIZE", webSize.c_str());
        if (toe) {
            SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_PARAMETER2", toeList.c_str());
            SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_SIZE2", toeSize.c_str());
        } else {
            // A face may still carry toe texts from an update in which the cut had a toe. They are
            // deleted so that they do not describe a notch that is gone.
            Attr::DeleteUserAttribute(face, "VUZ_SIZE2", Attr::TYPE_STRING);
            Attr::DeleteUserAttribute(face, "VUZ_PARAMETER2", Attr::TYPE_STRING);
        }
    }
}

// --- the library sketches' reference values ------------------------------------------

void EndCutParms::ValidateAndUpdateParameters(std::vector<UString>& names, std::vector<UString>& values,
                                              Tooling::KRUSpreadsheetData*) {
    tag_t face = KernelFaceOf(m_placementFace);
    tag_t edge = KernelEdgeOf(m_placementEdge);
    // References that do not resolve yet leave names and values untouched; ApplyFeature is where a
    // lost face or edge is reported.
    if (!face || !edge) return;
    unsigned limitPlane = 0, limitObject = 0;
    SortLimit(m_limitObject, &limitPlane, &limitObject);
    // The record is built with the same inputs as in ApplyFeature, so the sketches get values
    // measured from the geometry that will be cut.
    EndCutData data(static_cast<int>(face), static_cast<int>(edge),
                    EndCutParmsValueOf(m_tiltAngle) * kEndCutParmsDegToRad,
                    EndCutParmsValueOf(m_shearAngle) * kEndCutParmsDegToRad,
                    EndCutParmsValueOf(m_offset) * Units::PartToKernel(), limitPlane, limitObject);
    // Without a limit the expressions are the user's input and must not be overwritten.
    if (m_limitObject) {
        // The limit decides the angles: the expressions show what it gave.
        const std::pair<EXP_expression*, double> angles[] = {{m_tiltAngle, data.GetTiltAngle()},
                                                             {m_shearAngle, data.GetShearAngle()}};
        for (const auto& a : angles) {
            if (!a.first) continue;
            // An angle of pi/6 is written as "30.000000". The C locale matters here because the
            // text is read back as an expression, where a decimal comma would not be a number.
            const std::string text = FormatC("%f", a.second * kEndCutParmsRadToDeg);
            EXP_set_exp_visibility(a.first, true);
            PART_part* work = CONTEXT_ask_work_part();
            // A nonzero code means the edit was refused. It is raised at once, since the
            // expression would otherwise show an angle that the cut does not have.
            if (int code = EXP_edit_exp(work ? OM_ask_object_tag(work) : NULL_TAG, a.first, text.c_str()))
                ERROR_raise(kEndCutParmsSource, __LINE__, code, nullptr);
        }
    }
    // The flags are required by the call and dropped afterwards; the results reach the caller
    // through names and values, which are passed by reference.
    std::vector<bool> changed;
    data.UpdateSpreadsheetParameters(names, values, changed);
}

}  // namespace Ship
}  // namespace Vemo
