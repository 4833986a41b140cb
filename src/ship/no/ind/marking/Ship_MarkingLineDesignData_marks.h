// The geometry of a marking-line design record's marks: the attachment
// lines where a stiffener or plate stands on the marked plate, and the match
// marks where reference lines cross a stiffener. Private to the record.
#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "vemo/debug.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "vemo/error.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {
namespace MarkSteps {

// A step's timer while checking is on and its token is set.
class MarkMonitor {
public:
    explicit MarkMonitor(const char* token) {
        if (RDEBUG_ask_check_level() < 1 || !RDEBUG_is_token_on(token)) return;
        ERROR_lprintf("Dumping to PERF file : %s\n", token);
        m_monitor.reset(new Debug::PerformanceMonitor(token));
    }
    void Stop(tag_t record) {
        if (m_monitor) m_monitor->Stop(record);
    }
    ~MarkMonitor() { Stop(NULL_TAG); }

private:
    std::unique_ptr<Debug::PerformanceMonitor> m_monitor;
};

// Kernel entities made for one step, deleted when the step ends on any
// path (those still alive).
struct KernelTemporaries {
    std::vector<tag_t> entities;
    ~KernelTemporaries() {
        std::vector<tag_t> alive;
        for (tag_t t : entities)
            if (t && Kernel::Alive(t)) alive.push_back(t);
        if (!alive.empty()) QG_ENTITY_delete(static_cast<int>(alive.size()), alive.data());
    }
    tag_t Keep(tag_t t) {
        if (t) entities.push_back(t);
        return t;
    }
};

// The record's tolerances as the feature gives them: user and system
// distance (part units) and angle (radians).
struct Tolerances {
    double user = 0.0;
    double system = 0.0;
    double angle = 0.0;
};

// What the attachment step gives: host curves of the work part per line
// kind (0 design, 1 manufacturing), the symbol curves and template entities
// of each kind, and per kind the mark's direction and canted angle.
struct AttachmentMarks {
    std::vector<tag_t> marks[2];
    std::vector<tag_t> symbols[2];
    std::vector<tag_t> templates[2];
    double direction[2][3] = {{0, 0, 0}, {0, 0, 0}};
    bool hasDirection[2] = {false, false};
    double cantedAngle[2] = {0.0, 0.0};  // radians
};

enum { DesignKind = 0, ManufacturingKind = 1 };

// Where the work part sees a marked body: a body of another component, held
// as its occurrence, lies where the assembly places that component, seen
// from the work occurrence. The kernel transform (rows; kernel units) from
// the body's own coordinates; false when the body lies in the work part's
// coordinates already.
bool WorkPlacement(tag_t body, double transform[4][4]);
// The box (kernel units) of the body where the work part sees it: its kernel
// body's box with the corners placed, which holds the placed body. False
// for a body without kernel geometry or a box.
bool WorkBox(tag_t body, double low[3], double high[3]);
// A kernel copy of the body (host body or occurrence) where the work part
// sees it; the caller deletes it. NULL_TAG for a body without kernel
// geometry.
tag_t CopyBodyInWorkPart(tag_t body);
// A point (kernel units) of the body's own coordinates moved to where the
// work part sees it.
void PointInWorkPart(tag_t body, double point[3]);
// The match marks drawn on a stiffener of another component carried into
// its part as linked curves, each flagged "MK_SOURCE_FERREL_LINKED": a mark
// whose earlier mark (among `earlier`, the record's stored curves) already
// has a link takes that earlier curve's place (its tag and link), else a
// new link is made. `marks` then holds the curves to store.
void LinkMarksIntoStiffenerPart(tag_t body, const std::vector<tag_t>& earlier, std::vector<tag_t>& marks);

// The attachment marks of the body (host) on the cutting faces (kernel),
// with the opposite faces (kernel) when the body stands on the far side.
// `sideSet` bit 1 asks for the manufacturing line, bit 2 for the design
// line. Errors of an imprint or intersection go up after clean-up.
void MakeAttachmentMarks(const std::vector<tag_t>& cuttingFaces, const std::vector<tag_t>& oppositeFaces,
                         tag_t body, int profileKind, int sideSet, const Tolerances& tol, bool abutment,
                         AttachmentMarks& out);

// The side indicators of the marks of one kind (host curves) on a plate
// sheet (kernel): per chain of marks a symbol (by the indicator type of the
// kind) where the mark is interrupted, projected onto the sheet and
// appended to `symbols`; the marks are shortened in place and new pieces
// appended. The first indicator's reversed web normal becomes `direction`.
// A chain too short for its indicator keeps its line and logs 3685030.
void MakeIndicators(std::vector<tag_t>& marks, tag_t sheet, const std::set<tag_t>& web, const std::set<tag_t>& base,
                    int kind, double tol, std::vector<tag_t>& symbols, double direction[3], bool* hasDirection);

// The angle template of a canted object's marks (host curves of one chain;
// `sameKind` the marks of that kind made so far) on a plate sheet (kernel):
// a base leg, a branch leg at the canted angle (radians) to it and a label
// of the angle in degrees (bracketed for marks on the far side), associated
// with the chain's first curve; appended to `out` in that order. Nothing
// for an angle within 0.1 degrees of 0 or 90.
void MakeAngleTemplate(const std::vector<tag_t>& chain, const std::vector<tag_t>& sameKind, tag_t sheet,
                       double cantedAngle, int kind, bool bracketed, const double direction[3],
                       std::vector<tag_t>& out);

// Which reference lines (host curves) cross the stiffener (host body):
// narrows `lines` to them; 0 for none, 1 when one passes the match-point
// test, 2 when none does.
int CheckReferenceLines(tag_t body, std::set<tag_t>& lines, int profileKind, double dS, double aT);
// The match mark across the stiffener's footprint on the plate (host curves
// appended to `out`; none when no piece lies on the cutting faces).
void MakePlateMatchMark(tag_t body, const std::vector<tag_t>& cuttingFaces, const std::set<tag_t>& lines,
                        int profileKind, double dS, std::vector<tag_t>& out);
// The match mark up the stiffener's web at the best crossing line (`used`,
// NULL_TAG when placed from the footprint instead). It lies on the web
// alone: the plate's faces play no part in it.
void MakeStiffenerMatchMark(tag_t body, const std::set<tag_t>& lines, int profileKind, double dS, double aT,
                            std::vector<tag_t>& out, tag_t* used);

// The pieces of a host line that lie on the sheets (kernel bodies), within
// `tol` (part units; the host tolerance when 0), as host curves. Pieces are
// gathered over every sheet; the line is deleted once at the end. No piece
// on any sheet gives no curve.
void ClipLineToSheets(tag_t line, const std::vector<tag_t>& sheets, double tol, std::vector<tag_t>& out);

// Reads a real customer default in part units: the `_EU` key on an inch
// work part, the `_MU` key otherwise (`stem` without the suffix).
double ReadLengthDefault(const std::string& stem);

}  // namespace MarkSteps
}  // namespace Ship
}  // namespace Vemo
