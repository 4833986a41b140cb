// Loops of sections with their direction, ends, tangents, smoothness and
// joined curve.
#include "vemo/sc_loop.h"

#include <algorithm>
#include <cmath>

#include "modeling_internal.h"
#include "vemo/curve_eval.h"
#include "vemo/curve_join.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sc.h"

namespace Vemo {

namespace {

// Turns the member chains of a section into directed loops and answers for their ends, tangents,
// smoothness and joined curve. AskLoops stores the members, a reversed flag for each and whether
// the chain closes; the later questions evaluate the members again instead of keeping points.
// Evaluate fills this struct in the member's own direction, and Along applies the flag to it. Join
// works on kernel curves and reverses those instead.
struct LoopMember {
    double s[3], e[3];  // ends, part units
    double ts[3], te[3];  // unit tangents at the ends, along the member
};

// Samples the member at both curve limits. A derivative without length gives a zero tangent
// instead of a division by zero, and IsG1 then sees a dot product of 0 at that joint.
LoopMember Evaluate(tag_t member) {
    EVC_p_t evaluator = nullptr;
    if (EVC_initialize(member, &evaluator) != 0 || !evaluator)
        ERROR_raise(__FILE__, __LINE__, MODL_ERR_NO_EVALUATOR, "a section member has no curve");
    LoopMember m{};
    double limits[2], d[3];
    EVC_ask_curve_limits(evaluator, limits);
    EVC_evaluate(evaluator, 1, limits[0], m.s, d);
    double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int i = 0; i < 3; ++i) m.ts[i] = l > 0 ? d[i] / l : 0;
    EVC_evaluate(evaluator, 1, limits[1], m.e, d);
    l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int i = 0; i < 3; ++i) m.te[i] = l > 0 ? d[i] / l : 0;
    EVC_free(evaluator);
    return m;
}


// Where member i of the loop starts and ends along the loop, and its tangents there.
void Along(const LoopMember& m, bool reversed, double start[3], double end[3], double ts[3], double te[3]) {
    for (int i = 0; i < 3; ++i) {
        if (start) start[i] = reversed ? m.e[i] : m.s[i];
        if (end) end[i] = reversed ? m.s[i] : m.e[i];
        // Going backwards swaps the ends and turns the tangents: a line from 0 to 10 heading +x,
        // when reversed, starts at 10 heading -x.
        if (ts) ts[i] = reversed ? -m.te[i] : m.ts[i];
        if (te) te[i] = reversed ? -m.ts[i] : m.te[i];
    }
}

}  // namespace

std::vector<SC_loop> SC_loop::AskLoops(tag_t section) {
    tag_t startMember = NULL_TAG;
    double startPoint[3] = {0, 0, 0};
    const bool hasStart = SC_section_ask_start(section, &startMember, startPoint);
    std::vector<SC_loop> loops;
    for (const SC_section_loop_s& chain : SC_section_ask_loops(section)) {
        SC_loop loop;
        loop.m_closed = chain.closed;
        loop.m_members = chain.members;
        const std::size_t n = chain.members.size();
        std::vector<LoopMember> ms;
        for (tag_t m : chain.members) ms.push_back(Evaluate(m));
        // The sense of each member along the chain: the first runs with itself
        // unless its start meets the second member.
        loop.m_reversed.assign(n, false);
        if (n > 1) {
            const LoopMember &a = ms[0], &b = ms[1];
            double toNext = std::min(Modeling::Distance(a.e, b.s), Modeling::Distance(a.e, b.e));
            double fromStart = std::min(Modeling::Distance(a.s, b.s), Modeling::Distance(a.s, b.e));
            // On a tie, as when two arcs meet at both ends, the strict comparison keeps the first
            // member in its own sense.
            loop.m_reversed[0] = fromStart < toNext;
        }
        // Each further member is turned so that its nearer end meets the end the loop has reached.
        // The order matters, as the flag of member i - 1 must already be settled.
        for (std::size_t i = 1; i < n; ++i) {
            double end[3];
            Along(ms[i - 1], loop.m_reversed[i - 1], nullptr, end, nullptr, nullptr);
            loop.m_reversed[i] = Modeling::Distance(ms[i].e, end) < Modeling::Distance(ms[i].s, end);
        }
        // A loop holding the section's start begins there.
        auto at = std::find(loop.m_members.begin(), loop.m_members.end(), startMember);
        if (hasStart && at != loop.m_members.end()) {
            std::size_t k = static_cast<std::size_t>(at - loop.m_members.begin());
            const LoopMember& m = ms[k];
            const bool startAtMemberEnd = Modeling::Distance(startPoint, m.e) < Modeling::Distance(startPoint, m.s);
            // A start point at the member's own start needs the flag false for the loop to leave
            // it, and one at the member's end needs it true; hence the equality.
            const bool runsAway = startAtMemberEnd == loop.m_reversed[k];  // the loop leaves the start point
            if (loop.m_closed) {
                // Members and flags are rotated by the same k, since they belong together by
                // index.
                std::rotate(loop.m_members.begin(), loop.m_members.begin() + k, loop.m_members.end());
                std::vector<bool> r(loop.m_reversed);
                std::rotate(r.begin(), r.begin() + k, r.end());
                loop.m_reversed = r;
                if (!runsAway) {
                    // Run the other way round from the same member.
                    loop.Reverse();
                    // Reverse has put the start member last, so one step brings it back to the
                    // front: A B C becomes C B A, then A C B.
                    std::rotate(loop.m_members.begin(), loop.m_members.end() - 1, loop.m_members.end());
                    std::vector<bool> r2(loop.m_reversed);
                    std::rotate(r2.begin(), r2.end() - 1, r2.end());
                    loop.m_reversed = r2;
                }
            } else if (!runsAway) {
                // An open chain cannot be rotated without breaking it, so here just its sense
                // changes.
                loop.Reverse();
            }
        }
        loops.push_back(loop);
    }
    return loops;
}

// Order and flags both turn, because a member passed forwards is now passed backwards: A forwards,
// B backwards becomes B forwards, A backwards.
void SC_loop::Reverse() {
    std::reverse(m_members.begin(), m_members.end());
    std::reverse(m_reversed.begin(), m_reversed.end());
    m_reversed.flip();
}

void SC_loop::AskStartAndEndPoints(double start[3], double end[3]) const {
    if (m_members.empty()) ERROR_raise(__FILE__, __LINE__, MODL_ERR_NO_EVALUATOR, "an empty loop");
    Along(Evaluate(m_members.front()), m_reversed.front(), start, nullptr, nullptr, nullptr);
    Along(Evaluate(m_members.back()), m_reversed.back(), nullptr, end, nullptr, nullptr);
}

void SC_loop::AskStartAndEndDirections(double start[3], double end[3]) const {
    if (m_members.empty()) ERROR_raise(__FILE__, __LINE__, MODL_ERR_NO_EVALUATOR, "an empty loop");
    Along(Evaluate(m_members.front()), m_reversed.front(), nullptr, nullptr, start, nullptr);
    Along(Evaluate(m_members.back()), m_reversed.back(), nullptr, nullptr, nullptr, end);
}

bool SC_loop::IsG1(double distanceTolerance, double angleTolerance) const {
    const std::size_t n = m_members.size();
    // The angle tolerance is in degrees. At 1 degree the dot product of the two unit tangents must
    // reach about 0.99985.
    const double cosLimit = std::cos(angleTolerance * 0.017453292519943295);
    std::vector<LoopMember> ms;
    for (tag_t m : m_members) ms.push_back(Evaluate(m));
    // An open loop has n - 1 joints; a closed one also checks the joint from its last member back
    // to the first, which the index modulo n reaches. A single member is not compared with itself.
    for (std::size_t i = 0; i + 1 < n || (m_closed && n > 1 && i < n); ++i) {
        double end[3], te[3], start[3], ts[3];
        Along(ms[i], m_reversed[i], nullptr, end, nullptr, te);
        Along(ms[(i + 1) % n], m_reversed[(i + 1) % n], start, nullptr, ts, nullptr);
        if (Modeling::Distance(end, start) > distanceTolerance) return false;
        if (te[0] * ts[0] + te[1] * ts[1] + te[2] * ts[2] < cosLimit) return false;
    }
    return true;
}

tag_t SC_loop::Join(double tolerance) const {
    const double s = Modeling::WorkKernelScale();
    std::vector<tag_t> curves;
    std::vector<QG_INTERVAL_t> intervals;
    // The members' kernel curves are working copies and go after success as well as after an
    // exception; the joined curve is not among them.
    auto release = [&] {
        if (!curves.empty()) QG_ENTITY_delete(static_cast<int>(curves.size()), curves.data());
    };
    tag_t joined = NULL_TAG;
    try {
        // Each member's curve is taken the way the loop runs.
        for (std::size_t i = 0; i < m_members.size(); ++i) {
            tag_t k = NULL_TAG;
            if (int code = pxcvpr1(m_members[i], &k))
                ERROR_raise(__FILE__, __LINE__, code, "a loop member has no curve");
            curves.push_back(k);
            EVC_p_t evaluator = nullptr;
            EVC_initialize(m_members[i], &evaluator);
            double limits[2];
            EVC_ask_curve_limits(evaluator, limits);
            EVC_free(evaluator);
            if (m_reversed[i]) {
                QG_INTERVAL_t whole{};
                QG_CURVE_ask_interval(k, &whole);
                // The reversed curve's parameter is taken as the mirror image, sum - u. On a whole
                // interval of 0 to 10, limits 2 and 5 become 5 and 8, swapped so that the lower
                // stays first.
                const double sum = whole.value[0] + whole.value[1];
                tag_t reversed = NULL_TAG;
                QG_CURVE_make_curve_reversed(k, &reversed);
                // Replaced before the old curve is deleted, so that release cannot meet a tag that
                // is already gone.
                curves.back() = reversed;
                QG_ENTITY_delete(1, &k);
                const double low = sum - limits[1], high = sum - limits[0];
                limits[0] = low;
                limits[1] = high;
            }
            intervals.push_back({{limits[0], limits[1]}});
        }
        int code = CURVE_join_curves(static_cast<int>(curves.size()), curves.data(), intervals.data(), tolerance * s,
                                     &joined);
        if (code) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    } catch (...) {
        release();
        throw;
    }
    release();
    return joined;
}

}  // namespace Vemo
