// "View" and "ModelingView": the work view's centre, orientation and section
// display, and the redraw an undo asks of it.
#include <cmath>
#include <cstdint>

#include "jam_internal.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/work_view.h"

namespace Vemo {
namespace {

const char* const kViewSource = "host/jam/jam_view";

// A single state serves the whole session rather than one for each part, so it stays as it is when
// the work part changes. It starts at the origin with the identity orientation, its rows stored
// one after another.
struct SessionWorkView {
    double center[3] = {0, 0, 0};
    double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    bool sectioning = false;
};

SessionWorkView& sessionWorkView() {
    static SessionWorkView v;
    return v;
}

void requireWorkViewOrRaise() {
    if (!CONTEXT_ask_work_part())
        ERROR_raise(kViewSource, __LINE__, JAM_ERR_NO_WORK_PART, "There is no work view without a work part.");
}

// Takes the six dot products of rows i and j with j not below i: 1 is expected for a row with
// itself, 0 for two different rows. A row (1, 0, 0.0001) gives 1.00000001, which is 1e-8 off and
// refused. The negated comparison also refuses NaN.
bool viewRowsOrthonormal(const double m[9]) {
    const double tol = 1e-9;
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j) {
            const double d = m[3 * i] * m[3 * j] + m[3 * i + 1] * m[3 * j + 1] + m[3 * i + 2] * m[3 * j + 2];
            if (!(std::fabs(d - (i == j ? 1.0 : 0.0)) <= tol)) return false;
        }
    return true;
}

class WorkViewService final : public JAM::View_Interface {
public:
    bool HasWorkView() override { return CONTEXT_ask_work_part() != nullptr; }
    void GetCenter(double center[3]) override {
        requireWorkViewOrRaise();
        for (int i = 0; i < 3; ++i) center[i] = sessionWorkView().center[i];
    }
    void GetOrientation(double matrix[9]) override {
        requireWorkViewOrRaise();
        for (int i = 0; i < 9; ++i) matrix[i] = sessionWorkView().matrix[i];
    }
    // Every check comes before the first write, so a refused call leaves the former centre and
    // orientation whole.
    void SetCenterAndOrientation(const double center[3], const double matrix[9]) override {
        requireWorkViewOrRaise();
        if (!center || !matrix) ERROR_raise(kViewSource, __LINE__, ERROR_NULL_PTR, "no view centre or orientation");
        if (!viewRowsOrthonormal(matrix))
            ERROR_raise(kViewSource, __LINE__, ERROR_INVALID_ARGUMENT,
                        "A view orientation needs three unit rows square to each other.");
        for (int i = 0; i < 3; ++i) sessionWorkView().center[i] = center[i];
        for (int i = 0; i < 9; ++i) sessionWorkView().matrix[i] = matrix[i];
    }
};

class ModelingViewService final : public JAM::ModelingView_Interface {
public:
    // Without a work part the question is answered with false, whereas SetSectioning raises. The
    // flag itself is kept meanwhile and counts again once there is a work part.
    bool IsSectioningOn() override { return CONTEXT_ask_work_part() && sessionWorkView().sectioning; }
    void SetSectioning(bool on) override {
        requireWorkViewOrRaise();
        sessionWorkView().sectioning = on;
    }
};

void regenerateWorkViewOnUndo(std::uint64_t) { VIEW_regenerate_work_view(); }
// The undo records carry only the value 0, so there is nothing to release when one is dropped.
void forgetWorkViewRegeneration(std::uint64_t) {}

}  // namespace

namespace JAM {
namespace Internal {
// Function statics make the first call register both classes and later calls do nothing. The
// services are static too, because the initializers are given their addresses.
void EnsureViewInterfaces() {
    static WorkViewService view;
    static ModelingViewService modelingView;
    static const ClassInitializer viewClass("View", nullptr, &view);
    static const ClassInitializer modelingViewClass("ModelingView", nullptr, &modelingView);
}
}  // namespace Internal
}  // namespace JAM
}  // namespace Vemo

// Only NULL_TAG is accepted, and it stands for the work view; any other tag raises.
void DSS_UNDO_log_regen_on_undo(tag_t view) {
    if (view != NULL_TAG)
        ERROR_raisef(Vemo::kViewSource, __LINE__, OM_ERR_BAD_OBJECT, "Tag %u is no view of this session.", view);
    static const int participant =
        Vemo::OM::OM_register_undo_participant(Vemo::OM::UndoParticipant{&Vemo::regenerateWorkViewOnUndo,
                                                                         &Vemo::forgetWorkViewRegeneration});
    // The participant is registered once, on first use. A record is logged only while the undo
    // epoch is not 0.
    if (Vemo::OM::OM_ask_undo_epoch() != 0) Vemo::OM::OM_log_undo_record(participant, 0);
}
