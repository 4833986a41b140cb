/*
 * Runs the drawing of knuckled-profile diagrams and fills the settings record from the customer
 * defaults. Initialize reads the record, FindProfileBodies collects the bodies, and CreateMfgItems
 * takes them one by one through a shared KpPreparer and a fresh KpDetails. The drawing classes
 * read the same settings record themselves, so a change to it reaches them without passing through
 * the tool. The preparer's diagram coordinate system links the diagrams: its origin moves down
 * after each drawing. Initialize has to come before FindProfileBodies, because it clears the body
 * list.
 */
#include "ship/no/ind/mfgcurves/Ship_KnuckledProfiles.h"

#include "ship/no/ind/mfgcurves/Ship_KpDetails.h"
#include "ship/no/ind/mfgcurves/Ship_KpPreparer.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology.h"
#include "vemo/om_object.h"
#include "vemo/part.h"

namespace Vemo {
namespace Ship {

namespace {

// Reads the settings once while the module is loaded; every key is tried,
// each failure logged by the accessor.
void knuckledReadSettings(LogService* log) {
    // The flag is cleared before the first key is read, so a failed read is not repeated by a
    // later call and readSuccessfully then stays false.
    KnuckledProfilesSettings& s = KNUCKLED_PROFILES_get_settings();
    if (!s.needsReading) return;
    s.needsReading = false;
    typedef PmanAccessors P;
    DiagramSettingsReader r(log);
    const std::string k = "PMAN_Ship_Manufacturing_Knuckled_Profiles_";
    // Returns a temporary string that lives to the end of the statement using it, so its c_str()
    // is valid inside the reader call but must not be kept in a variable.
    auto key = [&k](const char* rest) { return k + rest; };
    r.Real(key("Block_Offset_EU").c_str(), P::REAL_NOT_NEGATIVE, &s.blockOffsetEnglish);
    r.Real(key("Block_Offset_MU").c_str(), P::REAL_NOT_NEGATIVE, &s.blockOffsetMetric);
    r.Integer(key("Number_Of_Table_Rows").c_str(), P::INT_POSITIVE, &s.numberOfTableRows);
    r.Integer(key("Reference_Plane").c_str(), P::INT_PLANE_INDEX, &s.referencePlane);
    r.Logical(key("Delete_Previous_Diagrams").c_str(), &s.deletePreviousDiagrams);
    // This key does not carry the common prefix, so it is spelled out in full instead of going
    // through key().
    r.OptionalText("PMAN_Ship_Feature_Identifier_Profile", P::STRING_ATTRIBUTE_VALUE, &s.profileIdentifier);
    r.Text(key("Formed_Form").c_str(), P::STRING_ATTRIBUTE_VALUE, &s.formedForm);
    r.Text(key("BaseLine").c_str(), P::STRING_ATTRIBUTE_VALUE, &s.baseLineType);
    r.Text(key("MoldingLine").c_str(), P::STRING_ATTRIBUTE_VALUE, &s.moldingLineType);
    r.IntegerFlag(key("Measurement_Side").c_str(), &s.measurementSide);
    r.Text(key("Reference_Set_Name").c_str(), P::STRING_OBJECT_NAME, &s.referenceSetName);
    r.Integer(key("Sketch_Line_Color").c_str(), P::INT_COLOUR, &s.sketchLineColour);
    r.Integer(key("Sketch_Line_Font").c_str(), P::INT_LINE_FONT, &s.sketchLineFont);
    r.Integer(key("Sketch_Line_Layer").c_str(), P::INT_LAYER, &s.sketchLineLayer);
    r.Integer(key("Sketch_Line_Width").c_str(), P::INT_LINE_WIDTH, &s.sketchLineWidth);
    r.Integer(key("Sketch_Text_Color").c_str(), P::INT_COLOUR, &s.sketchTextColour);
    r.Real(key("Sketch_Text_Height_EU").c_str(), P::REAL_TEXT_HEIGHT, &s.sketchTextHeightEnglish);
    r.Real(key("Sketch_Text_Height_MU").c_str(), P::REAL_TEXT_HEIGHT, &s.sketchTextHeightMetric);
    r.Integer(key("Sketch_Text_Width").c_str(), P::INT_LINE_WIDTH, &s.sketchTextWidth);
    r.Integer(key("Sketch_Text_Layer").c_str(), P::INT_LAYER, &s.sketchTextLayer);
    r.Integer(key("Sketch_Text_Precision").c_str(), P::INT_NOT_NEGATIVE, &s.sketchTextPrecision);
    r.Logical(key("Sketch_Text_Keep_Trailing_Zeroes").c_str(), &s.sketchTextKeepsTrailingZeroes);
    r.Integer(key("Table_Line_Color").c_str(), P::INT_COLOUR, &s.tableLineColour);
    r.Integer(key("Table_Line_Font").c_str(), P::INT_LINE_FONT, &s.tableLineFont);
    r.Integer(key("Table_Line_Width").c_str(), P::INT_LINE_WIDTH, &s.tableLineWidth);
    r.Integer(key("Table_Text_Color").c_str(), P::INT_COLOUR, &s.tableTextColour);
    r.Real(key("Table_Text_Height_EU").c_str(), P::REAL_TEXT_HEIGHT, &s.tableTextHeightEnglish);
    r.Real(key("Table_Text_Height_MU").c_str(), P::REAL_TEXT_HEIGHT, &s.tableTextHeightMetric);
    r.Integer(key("Table_Text_Width").c_str(), P::INT_LINE_WIDTH, &s.tableTextWidth);
    r.Integer(key("Table_Text_Layer").c_str(), P::INT_LAYER, &s.tableTextLayer);
    r.Integer(key("Table_Text_Precision").c_str(), P::INT_NOT_NEGATIVE, &s.tableTextPrecision);
    r.Logical(key("Table_Text_Keep_Trailing_Zeroes").c_str(), &s.tableTextKeepsTrailingZeroes);
    r.Text(key("Table_Text_Angle_Away").c_str(), P::STRING_ANY, &s.angleAwaySuffix);
    r.Text(key("Table_Text_Angle_Towards").c_str(), P::STRING_ANY, &s.angleTowardsSuffix);
    // One failed key makes the whole read count as failed, although values already read from other
    // keys stay in the record.
    s.readSuccessfully = r.Failures() == 0;
}

}  // namespace

KnuckledProfiles::KnuckledProfiles() { Clear(); }

bool KnuckledProfiles::Initialize(const LogServer* server) {
    Clear();
    SetLogServer(server);
    knuckledReadSettings(&m_log);
    // The first Clear took its run values from the settings before the read could change them, so
    // they are taken over again here.
    Clear();
    m_initialised = KNUCKLED_PROFILES_get_settings().readSuccessfully;
    return m_initialised;
}

void KnuckledProfiles::Clear() {
    const KnuckledProfilesSettings& s = KNUCKLED_PROFILES_get_settings();
    ResetRun(s.readSuccessfully, s.blockOffsetMetric, s.blockOffsetEnglish, s.numberOfTableRows,
             s.deletePreviousDiagrams);
    m_profileBodies.clear();
}

void KnuckledProfiles::FindProfileBodies() {
    FindFormedProfileBodies({KNUCKLED_PROFILES_get_settings().formedForm}, m_profileBodies);
}

// A body that cannot be prepared is a failure and is skipped without moving the origin, so it
// leaves no gap. A drawing that fails part way is both a failure and a drawn diagram: with three
// bodies, one not prepared and one drawn in part, the result is false and the count is 2.
bool KnuckledProfiles::CreateMfgItems() const {
    m_drawnDiagrams = 0;
    if (m_profileBodies.empty()) return true;
    const KnuckledProfilesSettings& s = KNUCKLED_PROFILES_get_settings();
    PART_part* work = CONTEXT_ask_work_part();
    // One preparer serves the whole run because it holds the coordinate system that advances from
    // diagram to diagram; Prepare itself drops the data of the body before.
    KpPreparer preparer(work ? OM::OM_ask_object_tag(work) : NULL_TAG, this, &m_log, m_refCsys);
    const double offset = m_blockOffset;
    int failures = 0;
    for (tag_t body : m_profileBodies) {
        if (!preparer.Prepare(body)) {
            ++failures;
            continue;
        }
        double height = 0.0;
        KpDetails details(this, &preparer, &m_log, preparer.Profile().part);
        if (!details.Create(&height)) ++failures;
        ++m_drawnDiagrams;
        // The move has to follow the drawing: KpDetails draws in this same coordinate system, and
        // the height is known only afterwards.
        DiagramMoveOriginDown(preparer.DiagramCsys(), height, offset);
    }
    preparer.Reset();
    // Table lines are drawn on the table text layer, so these three layers cover the whole
    // diagram.
    for (int layer : {s.sketchLineLayer, s.sketchTextLayer, s.tableTextLayer}) SPT_MakeLayerVisible(layer);
    return failures == 0;
}

int KnuckledProfiles::GetRefPlaneType() const { return KNUCKLED_PROFILES_get_settings().referencePlane; }

}  // namespace Ship
}  // namespace Vemo
