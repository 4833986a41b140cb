// The data entries of a marking-line design feature's update: for each
// profile or plate that meets the base plate, the plate faces it stands on
// (cutting side or opposite side, straight or canted), kept in the entry
// that held the same kind of mark before or in a new one.
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "ship/no/ind/Ship_MarkingLineDesign_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_body_classification.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_contact.h"
#include "ship/no/ind/core/ship_utils_face_roles.h"
#include "ship/no/ind/core/ship_utils_faces.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/marking/MarkingLineUtils_face_queries.h"
#include "ship/no/ind/marking/Ship_MarkingLineDesign_run.h"
#include "vemo/abort.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/om.h"
#include "vemo/sm.h"

namespace K = Vemo::Ship::Kernel;

namespace Vemo {
namespace Ship {

namespace {

using Data = MarkingLineDesignData;

// The feature keeps its run containers as untyped pointers and the cast checks nothing, so T must
// be exactly the type that CreateCurves stored in that field. Outside a run the fields point at
// nothing, and the null test raises instead of reading through them.
template <class T>
T& RunField(void* pointer) {
    if (!pointer) ERROR_raise(__FILE__, __LINE__, ERROR_INTERNAL, "The marking-line update's containers are not set.");
    return *static_cast<T*>(pointer);
}

// Marks a face for a later step of the run and remembers it, so that the
// mark goes at the end. A face that carried the attribute before the run
// keeps it as it was: that mark is not the run's to take away.
void StampForRun(tag_t face, const char* definition, const char* value, std::set<tag_t>& attributed) {
    // A face already in the set was stamped by this run, so it may be stamped again without
    // asking: a face first given MOLDINGLINE as a side face can still be given BASELINE as a
    // contact face. It joins the set only after the attribute is set, and CleanTempAttributes
    // later works from that set.
    if (!attributed.count(face)) {
        if (char* held = SHIP_UTILS_get_qg_attr_value(face, definition, 0)) {
            SM_free(held);
            return;
        }
    }
    SHIP_UTILS_set_qg_type_attr(face, definition, 0, value);
    attributed.insert(face);
}

std::set<tag_t> FacesMarkedAs(tag_t body, const char* role) {
    return MarkingLineUtils::GetFacesByAttributeName(body, "MK_TYPE", "RAREVIRE/MK_TYPE", role, 1);
}

// Runs one body's work; a failure is noted and skips the body, but a user
// abort stops the whole collection.
template <class Work>
void GuardedBody(int line, Work work) {
    try {
        work();
    } catch (Error::Exception& e) {
        // Rethrowing leaves ForEachPlacedBody with its PlacedBody still alive, so it is that
        // object's destructor, not Restore, that then moves the body back.
        if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
        ERROR_note(__FILE__, line, e.askCode(), e.what());
    } catch (const std::exception& e) {
        // The conversion only supplies a code for the note; the loop then goes on to the next
        // body.
        Error::Exception converted = Error::Severe::Convert(e);
        ERROR_note(__FILE__, line, converted.askCode(), converted.what());
    }
}

// Works on each body with its kernel body moved to where the work part sees
// it. A failure, moving it there included, skips that body; the shared
// geometry goes back whatever happened, and a failure to move it back fails
// the update.
template <class Work>
void ForEachPlacedBody(const std::vector<tag_t>& bodies, double tolerance, Work work) {
    for (tag_t body : bodies) {
        // The abort check and the load stand outside the guard, so whatever they raise leaves the
        // loop at once. At this point no body is displaced, because the previous one was restored
        // at the end of its own turn.
        ABORT_check(__FILE__, __LINE__);
        SHIP_UTILS_loadPartOfObject(K::Prototype(body));
        // Held outside the guarded lambda so that it outlives a failure in the work. Were it local
        // to the lambda, its destructor would do the moving back and a failure there would only be
        // noted.
        std::unique_ptr<MarkingRun::PlacedBody> placed;
        GuardedBody(__LINE__, [&] {
            placed.reset(new MarkingRun::PlacedBody(body, tolerance));
            work(body, placed->Kernel());
        });
        // The pointer is null when the constructor raised, and then nothing was moved. Restore
        // runs outside the guard so that its error reaches the caller.
        if (placed) placed->Restore();
    }
}

}  // namespace

// Narrows the moulding faces to those that touch the body's BASELINE faces. The set stays whole
// when the body has no such faces or when the two sets already pass the distance test. Otherwise
// it is replaced by the touching faces, which may be none, and then SearchContacts has no side
// face to work with.
void MarkingLineDesign::RestrictMoldingFacesToBaseline(tag_t body, double tolerance, double angle,
                                                       std::set<tag_t>& mouldFaces) {
    if (mouldFaces.empty()) return;
    const std::set<tag_t> base = FacesMarkedAs(body, "BASELINE");
    // The tolerance arrives in part units, unlike the one given to PlacedBody, and is converted
    // here for the kernel's distance test.
    if (base.empty() || SHIP_UTILS_entity_sets_within_distance(mouldFaces, base, tolerance * Units::PartToKernel()))
        return;
    std::set<tag_t> touching;
    SHIP_UTILS_find_touching_faces(mouldFaces, base, angle, &touching);
    mouldFaces = touching;
}

// Tests one plate face against one side face, its opposite and one contact face. A hit puts the
// plate face into the straight or the canted set and stamps the body's own face, so the sets hold
// plate faces while the temporary attributes sit on the marked body.
void MarkingLineDesign::CheckFaceContact(tag_t mould, tag_t opposite, tag_t contact, tag_t plateFace, tag_t kernelBody,
                                         double tolerance, double angle, std::set<tag_t>& straight,
                                         std::set<tag_t>& canted, tag_t stamped) {
    tag_t owner = NULL_TAG;
    QG_TOPOL_ask_body(plateFace, &owner);
    // A face of the marked body itself would meet its own neighbours and count as a contact, so it
    // is passed over.
    if (owner == kernelBody) return;
    bool cantedContact = false;
    if (!SHIP_UTILS_faces_are_in_contact(mould, opposite, contact, plateFace, MarkingRun::WeldGap(),
                                         MarkingRun::TangentThreshold(), tolerance, angle, &cantedContact))
        return;
    auto& attributed = RunField<std::set<tag_t>>(GetTransientAttributedFaces());
    if (cantedContact) {
        canted.insert(plateFace);
        StampForRun(stamped, "RAREVIRE/MK_CANTED_QG_TEMP", "CANTEDBASELINE", attributed);
    } else {
        straight.insert(plateFace);
        StampForRun(stamped, "RAREVIRE/MK_QG_TEMP", "BASELINE", attributed);
    }
}

// Tries each side face with each contact face against the plate's faces and gathers the plate
// faces met. The body must already stand where the work part sees it, as ForEachPlacedBody leaves
// it, because the plate's faces are used where they lie.
void MarkingLineDesign::SearchContacts(tag_t kernelBody, const std::set<tag_t>& sideFaces,
                                       const std::set<tag_t>& contactFaces, const char* sideDefinition,
                                       const char* sideValue, ContactSets& sets) {
    const auto& cutting = RunField<std::vector<tag_t>>(GetValidLithonCuttingSideFaces());
    const auto& opposing = RunField<std::vector<tag_t>>(GetValidLithonOpposingCuttingSideFaces());
    auto& attributed = RunField<std::set<tag_t>>(GetTransientAttributedFaces());
    const double tolerance = GetOrvoDistanceTolerance(), angle = GetUserUIAngleTolerance();
    for (tag_t f : sideFaces) {
        ABORT_check(__FILE__, __LINE__);
        const tag_t o = SHIP_UTILS_getOppositeFace(f);
        // Each side face is stamped before any contact is tried, whether or not one follows, and
        // the stamp is removed at the end of the run.
        StampForRun(f, sideDefinition, sideValue, attributed);
        for (tag_t g : contactFaces) {
            // A body is marked on one side only, the cutting side first.
            if (sets.opposite.empty() && sets.cantedOpposite.empty())
                for (tag_t p : cutting)
                    CheckFaceContact(f, o, g, p, kernelBody, tolerance, angle, sets.cutting, sets.cantedCutting, g);
            // With both sides still empty, the first pair tries the cutting faces and then, if
            // none was met, the opposing ones. If only an opposing face is met there, later pairs
            // skip the cutting faces, so one call fills the sets of one side at most.
            if (sets.cutting.empty() && sets.cantedCutting.empty())
                for (tag_t p : opposing)
                    CheckFaceContact(f, o, g, p, kernelBody, tolerance, angle, sets.opposite, sets.cantedOpposite, g);
        }
    }
}

// Offers an existing entry for reuse. It must hold the same body and line type, then the same
// profile type (selector 0) or attach type (selector 1); another selector refuses it unless the
// type test is skipped. A refused entry is left untouched, while an accepted one is refilled with
// this run's faces and joins the current entries, which saves it from being hidden or deleted
// later.
bool MarkingLineDesign::ReuseMarkingLineData(FEATURE_RECORD* record, int lineType, int typeSelector, int profileType,
                                             int attachType, bool skipType, bool sideCheck, int oppositeCount,
                                             const std::set<tag_t>& faces, const std::set<tag_t>& secondFaces,
                                             const std::set<tag_t>& referenceLines, bool abutment, Data* candidate,
                                             tag_t body) {
    if (!body || !candidate) return false;
    if (candidate->GetBodyFromCollector() != body || candidate->GetMarkingLineType() != lineType) return false;
    if (!skipType) {
        if (typeSelector == 0) {
            if (candidate->GetProfileType() != profileType) return false;
        } else if (typeSelector == 1) {
            if (candidate->GetMatchMarkAttachType() != attachType) return false;
        } else {
            return false;
        }
    }
    if (sideCheck) {
        const int held = candidate->OppositeFaceCount();
        // Only the side has to agree, not the exact number. With a count of 0 the entry must hold
        // no opposite faces; with a count of 3 an entry holding 1 is accepted, and one holding 0
        // is refused.
        if (oppositeCount <= 0 ? held != oppositeCount : held == 0) return false;
    }
    if (lineType == Data::AttachmentMark)
        candidate->SetAttachmentMarkData(static_cast<Data::ProfileType>(profileType), body, record, abutment, faces,
                                         secondFaces);
    else
        candidate->SetMatchMarkData(body, record, faces, referenceLines,
                                    static_cast<Data::MatchMarkAttachType>(attachType));
    MarkingRun::AddEntry(RunField<std::vector<Data*>>(GetCurrentDataObjects()), candidate);
    return true;
}

// Turns the contact sets of one body into entries: one attachment mark for each non-empty set,
// then match marks for the cutting-side sets that have reference lines nearby. For each it takes
// the first original entry that fits and creates a new one only when none does.
void MarkingLineDesign::KeepEntries(FEATURE_RECORD* record, tag_t body, const ContactSets& sets, bool abutment) {
    const auto& original = RunField<std::vector<Data*>>(GetOriginalDataObjects());
    auto& current = RunField<std::vector<Data*>>(GetCurrentDataObjects());
    const auto& oppositeToCutting = RunField<std::map<tag_t, tag_t>>(GetOppCutFaceToCutFaceQGTagMap());
    const std::set<tag_t> none;
    // The new entry goes at the index one past the last. It is not added to the original list,
    // which was gathered before the collection began, so it is not offered for reuse to a body
    // handled later in the same run.
    auto newEntry = [&]() {
        auto* data = static_cast<Data*>(OM_create_object(MarkingLineDesignDataClassId));
        SetMarkingLineData(GetNumMarkingLineData(), data);
        return data;
    };
    const struct {
        const std::set<tag_t>* faces;
        Data::ProfileType type;
        bool opposite;
    } kinds[] = {{&sets.cutting, Data::ProfileFlat, false},
                 {&sets.cantedCutting, Data::ProfileCanted, false},
                 {&sets.opposite, Data::ProfileFlat, true},
                 {&sets.cantedOpposite, Data::ProfileCanted, true}};
    for (const auto& kind : kinds) {
        if (kind.faces->empty()) continue;
        std::set<tag_t> faces, second;
        // An opposite-side mark needs both faces: the cutting faces behind the ones touched go
        // first and the touched faces second. Two touched faces that map to the same cutting face
        // give one face in the first set and two in the second.
        if (kind.opposite) {
            for (tag_t o : *kind.faces) {
                auto at = oppositeToCutting.find(o);
                if (at != oppositeToCutting.end()) faces.insert(at->second);
            }
            second = *kind.faces;
        } else {
            faces = *kind.faces;
        }
        // Cutting-side kinds expect 0, which keeps them from taking over an entry that held
        // opposite faces.
        const int expected = kind.opposite ? static_cast<int>(kind.faces->size()) : 0;
        bool taken = false;
        for (Data* entry : original) {
            taken = ReuseMarkingLineData(record, Data::AttachmentMark, 0, kind.type, 0, false, true, expected, faces,
                                         second, none, abutment, entry, body);
            if (taken) break;
        }
        if (taken) continue;
        Data* data = newEntry();
        data->SetAttachmentMarkData(kind.type, body, record, abutment, faces, second);
        MarkingRun::AddEntry(current, data);
    }
    // Abutting bodies get attachment marks only.
    if (abutment) return;
    const struct {
        const std::set<tag_t>* faces;
        Data::MatchMarkAttachType type;
    } matches[] = {{&sets.cutting, Data::MatchMarkAttachFlat}, {&sets.cantedCutting, Data::MatchMarkAttachCanted}};
    for (const auto& match : matches) {
        if (match.faces->empty()) continue;
        // The reference-line search takes host faces.
        std::vector<tag_t> hostFaces;
        for (tag_t k : *match.faces)
            if (const tag_t h = K::HostOf(k)) hostFaces.push_back(h);
        const std::set<tag_t> lines = SHIP_UTILS_filter_reference_lines_near_objects(
            static_cast<int>(hostFaces.size()), hostFaces.data(), RunField<std::set<tag_t>>(GetAllReferenceLines()),
            GetUserUIDistanceTolerance());
        // Without a reference line within the user's distance there is nothing to match, so no
        // entry is made; an earlier match mark of this body is then not kept and CreateCurves
        // drops it.
        if (lines.empty()) continue;
        const std::set<tag_t>& faces = *match.faces;
        bool taken = false;
        for (Data* entry : original) {
            // Selector 1 compares the attach type, so the profile type passed as 0 plays no part,
            // and with the side check off neither does the count.
            taken = ReuseMarkingLineData(record, Data::MatchMark, 1, 0, match.type, false, false, 0, faces, none, lines,
                                         false, entry, body);
            if (taken) break;
        }
        if (taken) continue;
        Data* data = newEntry();
        data->SetMatchMarkData(body, record, faces, lines, match.type);
        MarkingRun::AddEntry(current, data);
    }
}

// Picks the side and contact faces for each profile, searches the contacts and stores the result.
// Lying profiles and abutting ones differ only in how the contact faces are found and in what
// KeepEntries makes of them.
void MarkingLineDesign::CollectProfileMarkingLineData(FEATURE_RECORD* record, std::vector<tag_t> bodies,
                                                      bool abutment) {
    const double tolerance = GetOrvoDistanceTolerance() * Units::PartToKernel();
    ForEachPlacedBody(bodies, tolerance, [&](tag_t b, tag_t kernelBody) {
        std::set<tag_t> sides, contacts;
        // A body that is itself a plate uses its cutting side, or its MOLDINGLINE faces when it
        // has none, and meets the base plate with its edge faces.
        if (IsAnOrvoPlate(b, 0)) {
            sides = MarkingLineUtils::GetCuttingSideFaces(kernelBody);
            if (sides.empty()) sides = FacesMarkedAs(b, "MOLDINGLINE");
            MarkingLineUtils::GetPlateEdgeFaces(sides, GetAngleAdjacentCheck(), contacts);
        } else {
            sides = FacesMarkedAs(b, "MOLDINGLINE");
            const std::set<tag_t> base = FacesMarkedAs(b, "BASELINE");
            // A lying profile touches with its BASELINE faces; an abutting one touches with its
            // end faces, worked out from the moulding and base faces together.
            if (!abutment) {
                RestrictMoldingFacesToBaseline(b, GetOrvoDistanceTolerance(), 10.0, sides);
                contacts = base;
            } else {
                MarkingLineUtils::GetStiffenerEndFaces(sides, base, GetAngleAdjacentCheck(), contacts);
            }
        }
        ContactSets sets;
        SearchContacts(kernelBody, sides, contacts, "RAREVIRE/MK_QG_TEMP", "MOLDINGLINE", sets);
        // A plate face touched straight is not also canted, nor touched
        // from the other side.
        for (tag_t p : sets.cutting) {
            // If face p was met straight by one pair and canted by another, it stays in the
            // straight set alone, and KeepEntries does not draw it into two kinds of mark.
            sets.cantedCutting.erase(p);
            sets.opposite.erase(p);
            sets.cantedOpposite.erase(p);
        }
        for (tag_t p : sets.opposite) {
            sets.cantedCutting.erase(p);
            sets.cantedOpposite.erase(p);
        }
        for (tag_t p : sets.cantedCutting) sets.cantedOpposite.erase(p);
        KeepEntries(record, b, sets, abutment);
    });
}

// Plates take their sides from the cutting side and their contacts from the edge faces around it.
// The side faces are stamped with the customer's cutting-face name instead of MOLDINGLINE.
void MarkingLineDesign::CollectPlateMarkingLineData(FEATURE_RECORD* record, std::vector<tag_t> bodies) {
    const double tolerance = GetOrvoDistanceTolerance() * Units::PartToKernel();
    const std::string& name = MarkingRun::CuttingFaceName();
    ForEachPlacedBody(bodies, tolerance, [&](tag_t p, tag_t kernelBody) {
        const std::set<tag_t> sides = MarkingLineUtils::GetCuttingSideFaces(kernelBody);
        std::set<tag_t> contacts;
        MarkingLineUtils::GetPlateEdgeFaces(sides, GetAngleAdjacentCheck(), contacts);
        ContactSets sets;
        SearchContacts(kernelBody, sides, contacts, "RAREVIRE/MK_SIDE", name.c_str(), sets);
        // Passing false for abutment lets plates receive match marks as well as attachment marks.
        KeepEntries(record, p, sets, false);
    });
}

}  // namespace Ship
}  // namespace Vemo
