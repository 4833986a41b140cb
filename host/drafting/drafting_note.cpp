// Drafting notes: lines of text with their lettering, origin and orientation.
#include "vemo/drafting_note.h"

#include <cmath>
#include <cstddef>
#include <new>
#include <string>

#include "drafting_objects.h"
#include "vemo/commit_services.h"
#include "vemo/drawing_view.h"
#include "vemo/error.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/part.h"

namespace Vemo {

// Stores notes as objects of the object model and reads them back by tag. A static registrar
// describes the note class at startup and so fills in the class id and attribute ids that the
// setters need. Creation checks lettering and placement first and then writes one attribute after
// another; the DRAFT_ask functions resolve the tag and copy values out, so callers get no pointer
// into a note. The DRF functions sit on top: they keep lettering preferences for the session and
// make notes from them, placed at the WCS and added to the work view when there is one.
int DRAFT_noteClassId = 0;

DRAFT_note::~DRAFT_note() = default;
// Constructs the note in storage supplied by the caller. Nothing is allocated here, and null
// storage gives null.
OM::Object* DRAFT_note::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) DRAFT_note(classId, context) : nullptr;
}

struct DraftNoteAccess {
    static OM::AttributeId linesId, charSizeId, textAngleId, lineSpacingId, originId, orientationId, alignmentId;
    static void registerClass();

    // Raises for tag 0 and for an object of another class, so the readers below use the result
    // without a null test. No return follows the raise, which relies on ERROR_raisef not coming
    // back.
    static DRAFT_note* note(tag_t tag) {
        if (DRAFT_note* o = DraftDetail::ObjectOfClass<DRAFT_note>(tag, DRAFT_noteClassId)) return o;
        ERROR_raisef(__FILE__, __LINE__, DRAFT_ERR_NOT_NOTE, "tag %u is no note", tag);
    }
    static bool isNote(tag_t tag) { return DraftDetail::ObjectOfClass<DRAFT_note>(tag, DRAFT_noteClassId) != nullptr; }

    // Shared by note creation and the preference setter. A line spacing of 0 passes but a
    // character size of 0 does not, and alignment runs from 1 to 9, so 0 and 10 both raise. The
    // angle need only be finite, which lets the setter pass degrees and creation pass radians.
    static void checkLettering(double charSize, double angle, double lineSpacing, int alignment) {
        if (!std::isfinite(charSize) || !(charSize > 0.0) || !std::isfinite(angle) || !std::isfinite(lineSpacing) ||
            lineSpacing < 0.0 || alignment < 1 || alignment > 9)
            ERROR_raisef(__FILE__, __LINE__, DRAFT_ERR_BAD_LETTERING,
                         "character size %g, angle %g, line spacing %g, alignment %d", charSize, angle, lineSpacing,
                         alignment);
    }
    static tag_t create(const std::vector<std::string>& lines, const DRAFT_lettering_s& l, const double origin[3],
                        const double m[9]) {
        // Both checks come before the object is created, so bad input raises without leaving a
        // half-filled note behind.
        checkLettering(l.char_size, l.text_angle, l.line_spacing, l.alignment);
        if (const char* fault = DraftDetail::PlacementFault(origin, m))
            ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, (std::string("note ") + fault).c_str());
        auto* n = static_cast<DRAFT_note*>(OM_create_object(DRAFT_noteClassId));
        // The length is set first because the loop stores through m_lines by index. With no lines
        // the loop does not run and m_lines is not touched.
        OM_set_array_length(n, linesId, static_cast<int>(lines.size()));
        for (std::size_t i = 0; i < lines.size(); ++i) n->m_lines->SetValue(static_cast<int>(i), lines[i].c_str());
        OM::OM_set_double(n, charSizeId, l.char_size);
        OM::OM_set_double(n, textAngleId, l.text_angle);
        OM::OM_set_double(n, lineSpacingId, l.line_spacing);
        OM::OM_set_reals(n, originId, 3, origin);
        OM::OM_set_reals(n, orientationId, 9, m);
        OM::OM_set_int(n, alignmentId, l.alignment);
        return OM_ask_object_tag(n);
    }
    static std::vector<std::string> lines(tag_t tag) {
        const DRAFT_note* n = note(tag);
        std::vector<std::string> out;
        // A null list counts as a note without text.
        const int count = n->m_lines ? n->m_lines->GetCount() : 0;
        for (int i = 0; i < count; ++i) out.emplace_back(n->m_lines->GetValue(i));
        return out;
    }
    static DRAFT_lettering_s lettering(tag_t tag) {
        const DRAFT_note* n = note(tag);
        return DRAFT_lettering_s{n->m_charSize, n->m_textAngle, n->m_lineSpacing, n->m_alignment};
    }
    static void origin(tag_t tag, double out[3]) {
        const DRAFT_note* n = note(tag);
        for (int i = 0; i < 3; ++i) out[i] = n->m_origin[i];
    }
    static void orientation(tag_t tag, double out[9]) {
        const DRAFT_note* n = note(tag);
        for (int i = 0; i < 9; ++i) out[i] = n->m_orientation[i];
    }
};

// Defined ahead of the registrar on purpose: statics of one source file are initialized in order
// of definition, and registering hands out the addresses of these ids.
OM::AttributeId DraftNoteAccess::linesId, DraftNoteAccess::charSizeId, DraftNoteAccess::textAngleId,
    DraftNoteAccess::lineSpacingId, DraftNoteAccess::originId, DraftNoteAccess::orientationId,
    DraftNoteAccess::alignmentId;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The table and the registration are function statics, so they outlive the call and a second call
// would not register again. Entries find their fields by offsetof, so they must follow the types
// in the class declaration. A new attribute needs an id, an entry here and a higher count than the
// 7 passed below.
void DraftNoteAccess::registerClass() {
    using OM::HostAttribute;
    const unsigned int strings = (OM::OM_SHAPE_LIST << 16) | OM::OM_TYPE_STRING;
    // The upper 16 bits carry the element count or shape and the lower ones the type, so three
    // reals give 196608 combined with the real type.
    const unsigned int point = (3u << 16) | OM::OM_TYPE_REAL;
    const unsigned int matrix = (9u << 16) | OM::OM_TYPE_REAL;
    static OM::ClassAttributeStruct attributes[] = {
        HostAttribute(&DRAFT_noteClassId, &linesId, "m_lines", offsetof(DRAFT_note, m_lines), strings, 1,
                      OM::OM_ATTR_VARIABLE),
        HostAttribute(&DRAFT_noteClassId, &charSizeId, "m_charSize", offsetof(DRAFT_note, m_charSize),
                      OM::OM_TYPE_REAL, 1),
        HostAttribute(&DRAFT_noteClassId, &textAngleId, "m_textAngle", offsetof(DRAFT_note, m_textAngle),
                      OM::OM_TYPE_REAL, 1),
        HostAttribute(&DRAFT_noteClassId, &lineSpacingId, "m_lineSpacing", offsetof(DRAFT_note, m_lineSpacing),
                      OM::OM_TYPE_REAL, 1),
        HostAttribute(&DRAFT_noteClassId, &originId, "m_origin", offsetof(DRAFT_note, m_origin), point, 1),
        HostAttribute(&DRAFT_noteClassId, &orientationId, "m_orientation", offsetof(DRAFT_note, m_orientation),
                      matrix, 1),
        HostAttribute(&DRAFT_noteClassId, &alignmentId, "m_alignment", offsetof(DRAFT_note, m_alignment),
                      OM::OM_TYPE_INTEGER, 2),
    };
    static OM::HostClassRegistration r("Vemo::DRAFT_note", "Vemo::OM::TaggedObject", &DRAFT_noteClassId, 0,
                                       attributes, 7, &DRAFT_note::Create,
                                       [](void*) -> unsigned int { return sizeof(DRAFT_note); });
}
#pragma GCC diagnostic pop

namespace {
// Its one global instance registers the class during static initialization. The object type is
// attached by class name, so that string must match the registered one and the call must come
// second.
struct DraftNoteRegistrar {
    DraftNoteRegistrar() {
        DraftNoteAccess::registerClass();
        OBJ_set_class_type("Vemo::DRAFT_note", DRAFT_NOTE_OBJECT_TYPE, DRAFT_NOTE_SUBTYPE);
    }
} g_draftNoteRegistrar;
}  // namespace

}  // namespace Vemo

using Vemo::DraftNoteAccess;

tag_t DRAFT_create_note(const std::vector<std::string>& lines, const DRAFT_lettering_s& lettering,
                        const double origin[3], const double orientation[9]) {
    // Tested here because the placement check reads both arrays without looking for null.
    if (!origin || !orientation) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "DRAFT_create_note");
    return DraftNoteAccess::create(lines, lettering, origin, orientation);
}
bool DRAFT_is_note(tag_t object) { return DraftNoteAccess::isNote(object); }
std::vector<std::string> DRAFT_ask_note_lines(tag_t note) { return DraftNoteAccess::lines(note); }
DRAFT_lettering_s DRAFT_ask_note_lettering(tag_t note) { return DraftNoteAccess::lettering(note); }
void DRAFT_ask_note_origin(tag_t note, double origin[3]) { DraftNoteAccess::origin(note, origin); }
void DRAFT_ask_note_orientation(tag_t note, double orientation[9]) { DraftNoteAccess::orientation(note, orientation); }
// A null part gives an empty list; there is no fallback to the work part as there is for views.
std::vector<tag_t> DRAFT_ask_notes(const Vemo::PART_part* part) {
    std::vector<tag_t> out;
    if (!part) return out;
    for (Vemo::OM::Object* o :
         Vemo::OM::OM_ask_partition_objects_of_class(PART_ask_partition(part), Vemo::DRAFT_noteClassId))
        out.push_back(OM_ask_object_tag(o));
    return out;
}

namespace {
// Shared by the whole session. The angle is kept in degrees here, while notes store radians.
DRF_lettering_prefs_s g_lettering;
}  // namespace

void DRF_ask_lettering_preferences(DRF_lettering_prefs_s* prefs) {
    if (!prefs) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "DRF_ask_lettering_preferences");
    *prefs = g_lettering;
}
// The check runs before the copy, so a rejected set keeps the former preferences. Existing notes
// hold their own values and do not change.
void DRF_set_lettering_preferences(const DRF_lettering_prefs_s* prefs) {
    if (!prefs) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "DRF_set_lettering_preferences");
    DraftNoteAccess::checkLettering(prefs->char_size, prefs->angle, prefs->line_spacing, prefs->alignment);
    g_lettering = *prefs;
}
// A count of 0 is accepted even with null lines and makes a note without text. The strings are
// copied before the note is made, so a null entry raises with nothing created.
tag_t DRF_create_note(int count, const char* const* lines) {
    if (count < 0 || (count > 0 && !lines)) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "DRF_create_note");
    std::vector<std::string> text;
    for (int i = 0; i < count; ++i) {
        if (!lines[i]) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "DRF_create_note");
        text.emplace_back(lines[i]);
    }
    DRAFT_lettering_s lettering;
    lettering.char_size = g_lettering.char_size;
    // Degrees to radians: a preference of 90 is stored in the note as about 1.5708.
    lettering.text_angle = g_lettering.angle * M_PI / 180.0;
    lettering.line_spacing = g_lettering.line_spacing;
    lettering.alignment = g_lettering.alignment;
    double origin[3], matrix[9];
    WCS_ask_origin(origin);
    WCS_ask_matrix(matrix);
    const tag_t note = DraftNoteAccess::create(text, lettering, origin, matrix);
    // With no usable work view this gives 0, and the note is made without being listed in any
    // view.
    if (const tag_t view = DRAW_ask_work_view()) DRAW_add_view_object(view, note);
    return note;
}
