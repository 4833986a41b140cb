/*
 * Draws a vent hole diagram for each formed profile body that has holes, driven by settings that
 * are read once and then shared by the module. Initialize loads those settings and resets the
 * object; FindProfileBodies and SetGridPlanes then gather the input, and CreateMfgItems consumes
 * it. Because Initialize and Clear both empty the gathered bodies and planes, they must come
 * before the gathering, not between it and the drawing. CreateMfgItems works through the bodies
 * one at a time, with a single VhmProfile that carries the drawing origin from one diagram to the
 * next.
 */
#include "ship/no/ind/mfgoutput/Ship_VentHoles.h"

#include <algorithm>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/mfgoutput/Ship_VhmDetails.h"
#include "ship/no/ind/mfgoutput/Ship_VhmProfile.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/text.h"

namespace Vemo {
namespace Ship {

namespace {

const char* const kVhmKey = "PMAN_Ship_Manufacturing_Vent_Hole_Marking_";

// Returns a temporary string, so a c_str() taken from it in a call is valid only until that full
// expression ends.
std::string VhmSettingKey(const char* name) { return std::string(kVhmKey) + name; }

}  // namespace

// Fills the shared settings on the first call and hands back the remembered result on later ones.
// A failed read is therefore not retried, and later calls return false without logging again.
bool VENT_HOLES_read_settings(LogService* log) {
    VhmSettings& s = VENT_HOLES_get_settings();
    if (!s.needsReading) return s.readSuccessfully;
    // One attempt while the module is loaded, whatever it gives.
    s.needsReading = false;
    using P = PmanAccessors;
    DiagramSettingsReader read(log);
    read.Real(VhmSettingKey("Block_Offset_EU").c_str(), P::REAL_NOT_NEGATIVE, &s.blockOffsetEnglish);
    read.Real(VhmSettingKey("Block_Offset_MU").c_str(), P::REAL_NOT_NEGATIVE, &s.blockOffsetMetric);
    read.Integer(VhmSettingKey("Number_Of_Table_Rows").c_str(), P::INT_POSITIVE, &s.numberOfTableRows);
    read.Integer(VhmSettingKey("Reference_Plane").c_str(), P::INT_PLANE_INDEX, &s.referencePlane);
    read.Logical(VhmSettingKey("Delete_Previous_Diagrams").c_str(), &s.deletePreviousDiagrams);
    // This key is spelled out in full because it does not carry the vent hole prefix that
    // VhmSettingKey adds.
    read.OptionalText("PMAN_Ship_Feature_Identifier_Profile", P::STRING_ATTRIBUTE_VALUE, &s.profileIdentifier);
    read.Text(VhmSettingKey("Curved_Form").c_str(), P::STRING_ATTRIBUTE_VALUE, &s.curvedForm);
    read.Text(VhmSettingKey("Planar_Form").c_str(), P::STRING_ATTRIBUTE_VALUE, &s.planarForm);
    read.Text(VhmSettingKey("BaseLine").c_str(), P::STRING_ATTRIBUTE_VALUE, &s.baseLineType);
    read.Text(VhmSettingKey("MoldingLine").c_str(), P::STRING_ATTRIBUTE_VALUE, &s.moldingLineType);
    read.IntegerFlag(VhmSettingKey("Measurement_Side").c_str(), &s.measurementSide);
    read.Text(VhmSettingKey("Reference_Set_Name").c_str(), P::STRING_OBJECT_NAME, &s.referenceSetName);
    read.Text(VhmSettingKey("Type_Name_Circle").c_str(), P::STRING_ATTRIBUTE_VALUE, &s.circleTypeName);
    read.Text(VhmSettingKey("Type_Name_Ellipse").c_str(), P::STRING_ATTRIBUTE_VALUE, &s.ellipseTypeName);
    read.Text(VhmSettingKey("Type_Name_ManHole").c_str(), P::STRING_ATTRIBUTE_VALUE, &s.manholeTypeName);
    read.Text(VhmSettingKey("Type_Name_Rectangle").c_str(), P::STRING_ATTRIBUTE_VALUE, &s.rectangleTypeName);
    read.Integer(VhmSettingKey("Sketch_Line_Layer").c_str(), P::INT_LAYER, &s.sketchLineLayer);
    read.Integer(VhmSettingKey("Sketch_Line_Color").c_str(), P::INT_COLOUR, &s.sketchLineColour);
    read.Integer(VhmSettingKey("Sketch_Line_Font").c_str(), P::INT_LINE_FONT, &s.sketchLineFont);
    read.Integer(VhmSettingKey("Sketch_Line_Width").c_str(), P::INT_LINE_WIDTH, &s.sketchLineWidth);
    read.Integer(VhmSettingKey("Sketch_Text_Layer").c_str(), P::INT_LAYER, &s.sketchTextLayer);
    read.Integer(VhmSettingKey("Sketch_Text_Color").c_str(), P::INT_COLOUR, &s.sketchTextColour);
    read.Real(VhmSettingKey("Sketch_Text_Height_EU").c_str(), P::REAL_TEXT_HEIGHT, &s.sketchTextHeightEnglish);
    read.Real(VhmSettingKey("Sketch_Text_Height_MU").c_str(), P::REAL_TEXT_HEIGHT, &s.sketchTextHeightMetric);
    read.Integer(VhmSettingKey("Sketch_Text_Width").c_str(), P::INT_LINE_WIDTH, &s.sketchTextWidth);
    read.Integer(VhmSettingKey("Sketch_Text_Precision").c_str(), P::INT_NOT_NEGATIVE, &s.sketchTextPrecision);
    read.Logical(VhmSettingKey("Sketch_Text_Keep_Trailing_Zeroes").c_str(), &s.sketchTextKeepsTrailingZeroes);
    read.Integer(VhmSettingKey("Table_Line_Color").c_str(), P::INT_COLOUR, &s.tableLineColour);
    read.Integer(VhmSettingKey("Table_Line_Font").c_str(), P::INT_LINE_FONT, &s.tableLineFont);
    read.Integer(VhmSettingKey("Table_Line_Width").c_str(), P::INT_LINE_WIDTH, &s.tableLineWidth);
    read.Integer(VhmSettingKey("Table_Text_Layer").c_str(), P::INT_LAYER, &s.tableTextLayer);
    read.Integer(VhmSettingKey("Table_Text_Color").c_str(), P::INT_COLOUR, &s.tableTextColour);
    read.Real(VhmSettingKey("Table_Text_Height_EU").c_str(), P::REAL_TEXT_HEIGHT, &s.tableTextHeightEnglish);
    read.Real(VhmSettingKey("Table_Text_Height_MU").c_str(), P::REAL_TEXT_HEIGHT, &s.tableTextHeightMetric);
    read.Integer(VhmSettingKey("Table_Text_Width").c_str(), P::INT_LINE_WIDTH, &s.tableTextWidth);
    read.Integer(VhmSettingKey("Table_Text_Precision").c_str(), P::INT_NOT_NEGATIVE, &s.tableTextPrecision);
    read.Logical(VhmSettingKey("Table_Text_Keep_Trailing_Zeroes").c_str(), &s.tableTextKeepsTrailingZeroes);
    // One counted failure makes the whole read unsuccessful, though values already stored stay in
    // the settings. Clear checks this flag before it uses any of them.
    s.readSuccessfully = read.Failures() == 0;
    return s.readSuccessfully;
}

VentHoles::VentHoles() { Clear(); }

bool VentHoles::Initialize(const LogServer* server) {
    Clear();
    SetLogServer(server);
    // The log server has to be attached before this call, since the reader reports through m_log.
    const bool read = VENT_HOLES_read_settings(&m_log);
    // The first Clear may have run before the settings were loaded and used the fallback values.
    // This second one picks up the values just read. It also sets m_initialised to false, so the
    // flag must be assigned afterwards.
    Clear();
    m_initialised = read;
    return read;
}

// Resets the run options from the settings if they were read successfully, otherwise from the
// fixed fallbacks, and drops the gathered bodies and planes. It never triggers a read itself, so
// it can run from the constructor.
void VentHoles::Clear() {
    const VhmSettings& s = VENT_HOLES_get_settings();
    if (s.readSuccessfully)
        ResetRun(true, s.blockOffsetMetric, s.blockOffsetEnglish, s.numberOfTableRows, s.deletePreviousDiagrams);
    else
        ResetRun(true, 100.0, 100.0, 5, true);
    m_initialised = false;
    m_profileBodies.clear();
    m_gridPlanes.clear();
}

void VentHoles::SetLogServer(const LogServer* server) { AttachLogServer(m_log, server); }

void VentHoles::FindProfileBodies() {
    const VhmSettings& s = VENT_HOLES_get_settings();
    // Both forms come from the settings, so Initialize must have succeeded for the search to use
    // configured values.
    FindFormedProfileBodies({s.curvedForm, s.planarForm}, m_profileBodies, 1);
}

// Replaces the earlier selection instead of adding to it. A null array or a count of zero leaves
// no planes.
void VentHoles::SetGridPlanes(const tag_t* planes, int count) {
    m_gridPlanes.clear();
    if (!planes) return;
    for (int i = 0; i < count; ++i) m_gridPlanes.insert(planes[i]);
}

int VentHoles::GetRefPlaneType() const { return VENT_HOLES_get_settings().referencePlane; }

// Turns the selected planes into plain records of point, direction and number. A plane that is not
// a datum plane, cannot give its geometry or has no GSDNUMBER text is skipped silently, so the
// result may be shorter than the selection or empty.
std::vector<VhmGridPlane> VentHoles::MakeGridRecords() const {
    std::vector<VhmGridPlane> records;
    for (tag_t plane : m_gridPlanes) {
        if (OBJ_ask_type(plane) != OBJ_TYPE_DATUM_PLANE) continue;
        double point[3], direction[3];
        if (!DPLANE_ask_point(plane, point) || !DPLANE_ask_direction(plane, direction)) continue;
        UString number;
        if (!SHIP_UTILS_GetAttributeValue(plane, "GSDNUMBER", &number) || number.str().empty()) continue;
        records.push_back(VhmGridPlane{Math::Point3{point[0], point[1], point[2]},
                                       Math::Vector3{direction[0], direction[1], direction[2]}, number.str()});
    }
    return records;
}

// Returns true only if no body failed; having no bodies, or none with holes, also counts as
// success. A failing body does not stop the loop.
bool VentHoles::CreateMfgItems() const {
    m_drawnDiagrams = 0;
    if (m_profileBodies.empty()) return true;
    const std::vector<VhmGridPlane> grid = MakeGridRecords();
    PART_part* work = CONTEXT_ask_work_part();
    // The profile is given the address of grid, which is declared first and so outlives it.
    VhmProfile profile(work ? OM::OM_ask_object_tag(work) : NULL_TAG, this, &m_log, m_refCsys, &grid);
    const VhmSettings& s = VENT_HOLES_get_settings();
    const double textHeight = IsWorkPartMetric() ? s.sketchTextHeightMetric : s.sketchTextHeightEnglish;
    // The gap is at least two text heights, which keeps a small block offset from crowding the
    // diagrams. With a text height of 3, an offset of 5 gives 6, while an offset of 100 stays 100.
    const double gap = std::max(m_blockOffset, 2.0 * textHeight);
    int failures = 0, processed = 0, withoutHoles = 0;
    for (tag_t body : m_profileBodies) {
        ++processed;
        if (!profile.Prepare(body)) {
            ++failures;
            continue;
        }
        if (!profile.HasHoles()) {
            ++withoutHoles;
            continue;
        }
        double height = 0.0;
        VhmDetails details(this, &profile, &m_log, profile.GetProfilePart());
        if (!details.Create(&height)) ++failures;
        ++m_drawnDiagrams;
        // Moves on by the height Create reported plus the gap, so the next diagram starts clear of
        // this one. Bodies skipped above do not reach this line and leave no empty space.
        profile.MoveOrigin(height, gap);
    }
    // Holds only if every body was prepared and none had holes. With three bodies, two without
    // holes and one that failed to prepare, 2 differs from 3 and the message is withheld.
    if (processed > 0 && withoutHoles == processed)
        m_log.Message("%s", TEXT_translate("Info: No ventilation hole detected in any profile."));
    profile.Reset();
    // Runs even after failures, so whatever was drawn on these layers can be seen.
    for (int layer : {s.sketchLineLayer, s.sketchTextLayer, s.tableTextLayer}) SPT_MakeLayerVisible(layer);
    return failures == 0;
}

}  // namespace Ship
}  // namespace Vemo
