// Body creation of the steel insulation: the selected steel faces are copied
// into one sheet, the sheet is thickened off the steel into the layer, the
// faces left where the sheet lay are marked as contact faces, and every body
// is labelled and handed to the record.
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_SteelInsulation_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/steel/Ship_SteelInsulationUtils.h"
#include "ship/no/ind/steel/ship_steel_insulation_internal.h"
#include "vemo/abort.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/face_label.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/kernel_compress.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/sc.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

const int kInsulationHostCannotCreate = 820900;
const int kContactLabelBase = 10000;
const int kTopLabelBase = 20000;
const int kSideLabelBase = 30000;
const double kInsulationSmallest = 1e-10;

double InsulationValueOf(const EXP_expression* e) { return e ? EXP_ask_value_of_exp(e) : 0.0; }

void MarkContactFace(tag_t face) {
    const tag_t attdef = InsulationUtils::ContactFaceAttdef();
    tag_t attrib = NULL_TAG;
    QG_ENTITY_ask_first_attrib(face, attdef, &attrib);
    if (!attrib) QG_ATTRIB_create_empty(face, attdef, &attrib);
}

void DeleteInsulationBodies(const std::vector<tag_t>& bodies) {
    for (tag_t b : bodies)
        if (Kernel::Alive(b)) QG_ENTITY_delete(1, &b);
}

}  // namespace

namespace InsulationDetail {

std::vector<tag_t> InsulationKernelFacesOf(const SC_collector* collector) {
    std::vector<tag_t> out;
    if (!collector) return out;
    for (tag_t face : SC_ask_faces(OM_ask_object_tag(collector))) {
        if (const tag_t referenced = FACEREF_ask_face(face)) face = referenced;
        if (const tag_t kernel = Kernel::Of(face))
            if (std::find(out.begin(), out.end(), kernel) == out.end()) out.push_back(kernel);
    }
    return out;
}

tag_t MakeInsulationSheet(const std::vector<tag_t>& faces, double distanceTolerance) {
    std::vector<tag_t> sheets;
    try {
        int n = 0;
        tag_t* out = nullptr;
        QG_FACE_make_sheet_bodies(static_cast<int>(faces.size()), faces.data(), &n, &out);
        sheets = Kernel::Take(n, out);
    } catch (Error::Exception& e) {
        ERROR_lprintf("%s:%d: sheets of the insulation faces raised %d\n", __FILE__, __LINE__, e.askCode());
        Raise(kNoSheetFromFaces, __LINE__);
    }
    if (sheets.empty()) Raise(kFacesNotAdjacent, __LINE__);
    if (sheets.size() == 1) return sheets.front();
    return SewInsulationSheets(sheets, distanceTolerance);
}

// Runs the step under an undo mark: a raised error is undone to the mark
// and becomes the step's code; the mark is closed in every case.
int UnderMark(const char* name, const std::function<int()>& step) {
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, name);
    if (mark <= 0) {
        ERROR_lprintf("Failed to set mark = code %d\n", mark);
        return mark ? mark : ERROR_INTERNAL;
    }
    int code = 0;
    try {
        code = step();
    } catch (std::exception& caught) {
        Error::Exception e = Error::Severe::Convert(caught);
        e.SetLocation(__FILE__, __LINE__);
        code = e.askCode();
        if (!code) code = ERROR_INTERNAL;
    }
    if (code) UNDO_ZAN_undo_to_mark(mark, name);
    UNDO_ZAN_delete_mark(mark, name);
    return code;
}

[[noreturn]] void Raise(int code, int line) { ERROR_raise(__FILE__, line, code, nullptr); }

void ThickenSheet(tag_t sheet, double front, double back, double tolerance, bool markContact) {
    const std::vector<tag_t> sheetFaces = Kernel::BodyFaces(sheet);
    QG_BODY_thicken_o_t options{};
    options.o_t_version = 1;
    options.tolerance = tolerance;
    QG_TRACK_r_t tracking{};
    QG_RESULT_r_t results{};
    int rc = 0;
    try {
        rc = QG_BODY_thicken(sheet, front, back, &options, &tracking, &results);
    } catch (Error::Exception& e) {
        ERROR_lprintf("%s:%d: thickening raised %d\n", __FILE__, __LINE__, e.askCode());
        rc = e.askCode() ? e.askCode() : ERROR_INTERNAL;
    }
    const bool ok = rc == 0 && (results.status == QG_local_status_ok || results.status == QG_local_status_repaired);
    if (!ok) {
        QG_TRACK_r_f(&tracking);
        QG_RESULT_r_f(&results);
        Raise(kThickenSheetFailed, __LINE__);
    }
    if (markContact) {
        // The thickening leaves the sheet's faces (and tags) on the front
        // side and makes the faces where the sheet lay from them: those are
        // the faces on the steel.
        std::vector<tag_t> contact;
        for (int r = 0; r < tracking.n_track_records; ++r) {
            const QG_TRACK_record_t& record = tracking.track_records[r];
            if (record.track != QG_TRACK_create) continue;
            for (int k = 0; k < record.n_original_topols && k < record.n_product_topols; ++k)
                if (std::find(sheetFaces.begin(), sheetFaces.end(), record.original_topols[k]) != sheetFaces.end())
                    contact.push_back(record.product_topols[k]);
        }
        for (tag_t face : contact)
            if (Kernel::Alive(face)) MarkContactFace(face);
    }
    QG_TRACK_r_f(&tracking);
    QG_RESULT_r_f(&results);
    QG_TOPOL_delete_redundant(sheet);
}

std::vector<tag_t> ContactFaces(tag_t body) {
    std::vector<tag_t> out;
    for (tag_t face : Kernel::BodyFaces(body))
        if (InsulationUtils::IsContactFace(face)) out.push_back(face);
    return out;
}

}  // namespace InsulationDetail

using namespace InsulationDetail;

int SteelInsulation::CreateBody(const FEATURE_RECORD* record, int, int* body) {
    if (body) *body = 0;
    if (!record || FREC_is_suppressed(record)) return 0;
    SM_mark_t memory = SM_set_mark();
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "SteelInsulation::CreateBody");
    if (mark <= 0) {
        SM_free_to_mark(memory);
        ERROR_lprintf("Failed to set mark = code %d\n", mark);
        return mark ? mark : ERROR_INTERNAL;
    }
    // The build must stay abortable whatever lock its callers hold.
    const int lockLevel = ABORT_ask_lock_level();
    if (lockLevel) ABORT_reset_lock_level(0);
    std::vector<tag_t> bodies;
    int code = 0;
    try {
        code = CreateInsulationBodies(bodies);
        if (!code && bodies.empty()) code = kNoInsulationBody;
        if (!code) SetToolBodies(record, bodies, body);
    } catch (std::exception& caught) {
        Error::Exception e = Error::Severe::Convert(caught);
        e.SetLocation(__FILE__, __LINE__);
        code = e.askCode() ? e.askCode() : ERROR_INTERNAL;
        DeleteInsulationBodies(bodies);
    }
    if (code == kInsulationHostCannotCreate) code = kInsulationCannotBeCreated;
    if (code) {
        UNDO_ZAN_undo_to_mark(mark, "SteelInsulation::CreateBody");
        if (body) *body = 0;
    }
    UNDO_ZAN_delete_mark(mark, "SteelInsulation::CreateBody");
    SM_free_to_mark(memory);
    if (lockLevel) ABORT_reset_lock_level(lockLevel);
    return code;
}

int SteelInsulation::CreateInsulationBodies(std::vector<tag_t>& bodies) const {
    bodies.clear();
    const std::vector<tag_t> faces = InsulationKernelFacesOf(m_insulationFace);
    if (faces.empty()) return kNoInsulationFace;
    std::vector<tag_t> made;
    const int code = UnderMark("SteelInsulation::CreateInsulationBodies", [&] {
        tag_t sheet = MakeInsulationSheet(faces, m_distanceTolerance);
        int result = 0;
        if (GetNumBoundaryItems() == 0) {
            result = CreateSingleInsulationBody(sheet, nullptr, made);
        } else {
            for (int i = 0; i < GetNumBoundaryItems() && !result; ++i) {
                tag_t copy = NULL_TAG;
                QG_ENTITY_copy(sheet, &copy);
                result = CreateSingleInsulationBody(copy, GetNthBoundaryItem(i), made);
            }
            if (Kernel::Alive(sheet)) QG_ENTITY_delete(1, &sheet);
        }
        return result;
    });
    if (code) return code;
    bodies = made;
    return 0;
}

int SteelInsulation::CreateSingleInsulationBody(tag_t sheet, const SteelInsulationBoundaryData* region,
                                                std::vector<tag_t>& bodies) const {
    const double s = Units::PartToKernel();
    const double tolK = s * m_distanceTolerance;
    if (region)
        if (int code = TrimSheetByBoundaries(sheet, m_distanceTolerance, region)) return code;
    const double t = s * InsulationValueOf(m_thickness);
    if (std::fabs(t) <= kInsulationSmallest) Raise(kThicknessNotPositive, __LINE__);
    const double tolerance = std::min(0.1 * std::fabs(t), tolK);
    // The layer grows by t along the faces' normals, the other way when
    // flipped (or for a negative t). The kernel thickens along the normals
    // only: the other way is the same thickening of the sheet turned over,
    // so that its faces on the steel are again the ones the thickening makes.
    if (m_flipThickenDirection != (t < 0)) QG_BODY_reverse_orientation(sheet);
    ThickenSheet(sheet, std::fabs(t), 0.0, tolerance, true);
    if (m_enableBoundaryAdjustment && region)
        if (int code = AdjustBoundaryOffsets(sheet, region)) return code;
    return ProcessProfileInsulations(sheet, bodies);
}

void SteelInsulation::LabelBodyFaces(const FEATURE_RECORD* record, tag_t body) const {
    const std::vector<tag_t> faces = Kernel::BodyFaces(body);
    std::set<tag_t> contact;
    for (tag_t face : faces)
        if (InsulationUtils::IsContactFace(face)) contact.insert(face);
    std::set<tag_t> sides;
    for (tag_t face : contact)
        for (tag_t edge : Kernel::FaceEdges(face))
            for (tag_t neighbour : Kernel::EdgeFaces(edge))
                if (!contact.count(neighbour)) sides.insert(neighbour);
    int next[3] = {kContactLabelBase, kTopLabelBase, kSideLabelBase};
    for (tag_t face : faces) {
        FREF_set_face_label(face, FREF_face_label_t{});
        const int kind = contact.count(face) ? 0 : sides.count(face) ? 2 : 1;
        FREF_set_face_label_of_face(face, record, next[kind]++);
    }
}

void SteelInsulation::SetToolBodies(const FEATURE_RECORD* record, const std::vector<tag_t>& bodies, int* firstBody) {
    if (bodies.empty()) return;
    for (tag_t body : bodies) LabelBodyFaces(record, body);
    // A body the kernel cannot compress is kept as it was built.
    for (tag_t body : bodies) {
        try {
            QG_BODY_compress(1, &body, 1, 1, 1, 0);
        } catch (Error::Exception& e) {
            ERROR_lprintf("%s:%d: compressing insulation body %u raised %d\n", __FILE__, __LINE__, body, e.askCode());
        }
    }
    FEATURE_RECORD* r = const_cast<FEATURE_RECORD*>(record);
    // The first body becomes the record's own body through the build's
    // output; the others are body objects the record keeps as its tool
    // bodies, reused from its previous build.
    if (firstBody) *firstBody = static_cast<int>(bodies.front());
    const std::vector<tag_t> rest(bodies.begin() + 1, bodies.end());
    const std::vector<tag_t> previous = FREC_ask_tool_bodies(r);
    const std::vector<tag_t> objects = FREC_set_extra_bodies(r, previous, rest);
    FREC_set_tool_bodies(r, static_cast<int>(objects.size()), objects.data());
}

}  // namespace Ship
}  // namespace Vemo
