// Loops of a section: its members chained end to end (as SC_section_ask_loops
// chains them), with the way the loop runs. The loop holding the section's
// start begins at the start member's end nearest the start point and runs
// away from it; any other loop runs from the first end of its chain.
// Positions and tolerances are in part units, angles in degrees.
#pragma once
#include <vector>

#include "vemo/types.h"

namespace Vemo {

class SC_loop {
public:
    // The section's loops in section order.
    static std::vector<SC_loop> AskLoops(tag_t section);

    const std::vector<tag_t>& GetMembers() const { return m_members; }
    // Whether member i runs against the loop.
    bool IsMemberReversed(std::size_t i) const { return m_reversed.at(i); }
    bool IsClosed() const { return m_closed; }

    void AskStartAndEndPoints(double start[3], double end[3]) const;
    // Unit tangents of the loop where it starts and where it ends, both
    // along the loop.
    void AskStartAndEndDirections(double start[3], double end[3]) const;
    // Whether the members meet within the distance tolerance with tangents
    // turned by at most the angle (a closed loop at its seam too).
    bool IsG1(double distanceTolerance, double angleTolerance) const;
    // A new free kernel B-curve (kernel units) of the members joined in loop
    // order, running with the loop; ends farther apart than the tolerance
    // (part units) raise CURVE_ERR_JOIN_FAILED. The caller deletes it.
    tag_t Join(double tolerance) const;
    // The loop runs the other way.
    void Reverse();

private:
    std::vector<tag_t> m_members;
    std::vector<bool> m_reversed;
    bool m_closed = false;
};

}  // namespace Vemo
