// The pillar maker's placement and its life: inputs, the axial positions of
// the caps and the main piece, and the release of the work state.
#include "ship/no/ind/steel/Ship_PillarMaker.h"

#include <cmath>

#include "ship/no/ind/core/ship_utils_placement.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/modeling.h"
#include "vemo/mtx.h"

namespace Vemo {
namespace Ship {

namespace {

// Turns the maker's stored inputs into a start point, a set of axes and four axial positions, and
// holds the life of the object around that. Calculate is const and changes no member, so the path,
// the section placement and the extrusion can each call it and get the same frame as long as the
// inputs stay put. The placement method picks one of three helpers, which deliver the axes and a
// signed length, and the cap thicknesses then divide that length. A missing expression reads as
// 0.0, so an offset, angle or thickness that was never set has no effect.
double PillarValueOf(const EXP_expression* exp) { return exp ? EXP_ask_value_of_exp(exp) : 0.0; }

}  // namespace

PillarMaker::PillarMaker()
    : m_mainStock(NULL_TAG),
      m_startCapStock(NULL_TAG),
      m_endCapStock(NULL_TAG),
      m_coordSystem(NULL_TAG),
      m_startPlane(NULL_TAG),
      m_endPlane(NULL_TAG),
      m_line1(NULL_TAG),
      m_line2(NULL_TAG),
      m_guideCurve(NULL_TAG),
      m_orientationLine(NULL_TAG),
      m_reverseLine1Offset(false),
      m_reverseLine2Offset(false),
      m_reverseStartOffset(false),
      m_reverseEndOffset(false),
      m_supportCapOptions(0),
      m_angularDim(nullptr),
      m_startOffset(nullptr),
      m_endOffset(nullptr),
      m_line1Offset(nullptr),
      m_line2Offset(nullptr),
      m_startCapThickness(nullptr),
      m_endCapThickness(nullptr),
      m_placementMethod(0),
      m_distanceTolerance(0.0),
      m_angularTolerance(0.0),
      m_algorithmVersion(0.0),
      m_pathWireBody(NULL_TAG),
      m_startCapWireBody(NULL_TAG),
      m_mainWireBody(NULL_TAG),
      m_endCapWireBody(NULL_TAG),
      m_resultBody(NULL_TAG) {}

// The bodies named by m_resultBody are not released here, because they belong to the caller.
PillarMaker::~PillarMaker() { ReleaseWorkState(); }

void PillarMaker::Calculate(Math::Point3& startPoint, Math::Vector3& xAxis, Math::Vector3& yAxis,
                            Math::Vector3& zAxis, double& pathStart, double& mainStart, double& mainEnd,
                            double& pathEnd) const {
    const double angle = PillarValueOf(m_angularDim);
    double length = 0.0;
    if (m_placementMethod == JA_PILLAR_BUILDER_CreationMethod_TwoPlanesandLines) {
        // Expressions keep their own sign and the reverse flag negates it, so an offset of -5 with
        // the flag set is passed on as 5.
        double a = PillarValueOf(m_line1Offset), b = PillarValueOf(m_line2Offset);
        if (m_reverseLine1Offset) a = -a;
        if (m_reverseLine2Offset) b = -b;
        // Given lines that do not cross would leave the pillar at the origin
        // of the ship, 10 long.
        if (!SHIP_SUPPORT_find_sketch_translation_face2lines(m_startPlane, m_endPlane, m_line1, m_line2, a, b, angle,
                                                             &xAxis, &yAxis, &zAxis, &startPoint, &length) &&
            m_line1 && m_line2)
            ERROR_raise("src/ship/no/ind/Ship_PillarMaker", __LINE__, SHIP_SUPPORT_ERR_LINES_DO_NOT_CROSS, nullptr);
    } else {
        double s = PillarValueOf(m_startOffset), e = PillarValueOf(m_endOffset);
        if (m_reverseStartOffset) s = -s;
        if (m_reverseEndOffset) e = -e;
        if (m_placementMethod == JA_PILLAR_BUILDER_CreationMethod_SpecifyLine)
            SHIP_SUPPORT_find_sketch_translation_guideline(m_guideCurve, m_orientationLine, angle, s, e, &xAxis,
                                                           &yAxis, &zAxis, &startPoint, &length);
        else
            SHIP_SUPPORT_find_sketch_translation_csys(m_coordSystem, angle, s, e, &xAxis, &yAxis, &zAxis,
                                                      &startPoint, &length);
    }

    // Both stay 0 when there are no caps, and the main piece then fills the whole path.
    double ts = 0.0, te = 0.0;
    if (m_supportCapOptions == JA_PILLAR_BUILDER_CapOptions_TwoSided) {
        ts = PillarValueOf(m_startCapThickness);
        te = PillarValueOf(m_endCapThickness);
    } else if (m_supportCapOptions == JA_PILLAR_BUILDER_CapOptions_Symmetric) {
        ts = te = PillarValueOf(m_startCapThickness);
    }
    // A cap of negative thickness lies beyond the pillar's end instead of
    // taking its room from the pillar's length.
    const bool startOutside = ts < -1e-10;
    // Both flags are taken before the signs are turned below, since afterwards a negative value
    // would no longer mean a cap outside the pillar.
    const bool endOutside = te < -1e-10;
    // With the end behind the start every axial measure runs the other way.
    if (length < -1e-10) {
        // For a length of -100 and caps of 10, both become -10, so the main piece runs from -10 to
        // -90 and the path ends at -100.
        ts = -ts;
        te = -te;
    }
    // With length 100, start cap 10 and end cap -5, the path starts at 0, the main piece runs from
    // 10 to 100 and the path ends at 105.
    pathStart = startOutside ? ts : 0.0;
    mainStart = startOutside ? 0.0 : ts;
    mainEnd = endOutside ? length : length - te;
    pathEnd = endOutside ? length - te : length;
}

void PillarMaker::RotateVector(double angle, const Math::Vector3* axis, Math::Vector3& vector) {
    const double k[3] = {axis ? axis->x : 0.0, axis ? axis->y : 0.0, axis ? axis->z : 1.0};
    double rotation[9];
    // When no rotation can be made for the axis, the vector keeps its value and the caller is not
    // told.
    if (!MTX3_rotation_about_axis(k, angle, rotation)) return;
    const double v[3] = {vector.x, vector.y, vector.z};
    double r[3];
    MTX3_vec_multiply(v, rotation, r);
    vector.x = r[0], vector.y = r[1], vector.z = r[2];
}

}  // namespace Ship
}  // namespace Vemo
