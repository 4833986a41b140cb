// The session as the automation layer sees it: the work part behind @work,
// and the automation class "Session", whose methods create, open, save and
// close parts and choose the work part among the loaded ones, so that
// journals record and replay them like any other call.
#include "jam_internal.h"
#include "vemo/error.h"
#include "vemo/listwin.h"
#include "vemo/om.h"
#include "vemo/part.h"

namespace Vemo {
namespace JAM {
namespace Internal {

tag_t WorkPartTag() {
    PART_part* part = CONTEXT_ask_work_part();
    return part ? part->ask_tag() : NULL_TAG;
}

namespace {

JAM_type_class_s* g_session = nullptr;
JAM_type_class_s* g_sessionPart = nullptr;
JAM_type_enum_s* g_units = nullptr;

PART_part* workPart() {
    PART_part* part = CONTEXT_ask_work_part();
    if (!part) Raise(JAM_ERR_NO_WORK_PART, "there is no work part");
    return part;
}

// The whole name, NUL bytes included, for the part service to judge.
std::string fileName(const TEXT_s* text) {
    if (!text || !text->utf8 || !text->length) Raise(ERROR_INVALID_ARGUMENT, "a part needs a file name");
    return std::string(text->utf8, text->length);
}

void newPartAdapter(Call& call);
void openPartAdapter(Call& call);
void savePartAdapter(Call& call);
void savePartAsAdapter(Call& call);
void closePartAdapter(Call& call);
void findPartAdapter(Call& call);
void setWorkPartAdapter(Call& call);

int newPartBody(const TEXT_s* name, int units, tag_t* part) {
    return RunHostBody(
        g_session, 0, "NewPart", newPartAdapter,
        [&] {
            JAM_in_utf8_string(name, "filename");
            JAM_in_enum(g_units, &units, "units");
            JAM_result_tag(g_sessionPart, part, "part");
        },
        [&] {
            if (units != PART_UNITS_ENGLISH && units != PART_UNITS_METRIC)
                Raise(ERROR_INVALID_ARGUMENT, "units %d are neither Inches nor Millimeters", units);
            // A new part never takes the place of a file that is there: saving
            // it would replace the design in that file with an empty part.
            std::string path = fileName(name);
            if (path.find('\0') == std::string::npos &&
                PART_validate_part_for_creation(path.c_str()) == PART_ERR_FILE_EXISTS)
                Raise(PART_ERR_FILE_EXISTS, "%s %s is there; open it, or give the new part another name",
                      ERROR_decode(PART_ERR_FILE_EXISTS), path.c_str());
            *part = PART_create_part(path, units)->ask_tag();
        });
}

int openPartBody(const TEXT_s* name, tag_t* part) {
    return RunHostBody(
        g_session, 0, "OpenPart", openPartAdapter,
        [&] {
            JAM_in_utf8_string(name, "filename");
            JAM_result_tag(g_sessionPart, part, "part");
        },
        [&] { *part = PART_open(fileName(name))->ask_tag(); });
}

int savePartBody() {
    return RunHostBody(g_session, 0, "SavePart", savePartAdapter, [] {}, [] { PART_save(workPart()); });
}

int savePartAsBody(const TEXT_s* name) {
    return RunHostBody(
        g_session, 0, "SavePartAs", savePartAsAdapter, [&] { JAM_in_utf8_string(name, "filename"); },
        [&] { PART_save_as(workPart(), fileName(name)); });
}

// Closing a part drops what was not saved of it, as the call asks; the user
// is told so, since a run that goes on to its end would otherwise report
// success with the changes gone unnoticed.
int closePartBody() {
    return RunHostBody(g_session, 0, "ClosePart", closePartAdapter, [] {}, [] {
        PART_part* part = workPart();
        const std::string file = PART_ask_filename_of_part(part);
        const bool unsaved = PART_has_unsaved_changes(part);
        PART_close(part);
        if (!unsaved) return;
        const std::string text = "Warning: part " + file + " was closed with changes that were not saved; they are lost";
        base_ListWin_AddLine(text.c_str());
        ERROR_lprintf("%s\n", text.c_str());
    });
}

int findPartBody(const TEXT_s* name, tag_t* part) {
    return RunHostBody(
        g_session, 0, "FindPart", findPartAdapter,
        [&] {
            JAM_in_utf8_string(name, "name");
            JAM_result_tag(g_sessionPart, part, "part");
        },
        [&] {
            PART_part* p = PART_ask_part_of_name(fileName(name).c_str());
            if (!p) Raise(PART_ERR_INVALID_PART, "no part %s is loaded", fileName(name).c_str());
            *part = p->ask_tag();
        });
}

// Later calls on @work go to the part: a part made by an operation (a linked
// part, say) is worked on by making it the work part.
int setWorkPartBody(tag_t part) {
    return RunHostBody(
        g_session, 0, "SetWorkPart", setWorkPartAdapter, [&] { JAM_in_tag(g_sessionPart, &part, "part"); },
        [&] { CONTEXT_set_work_part(PartOfObject(OM::TAG_ask_pointer_of_tag(part), "part")); });
}

void newPartAdapter(Call& call) {
    call.SetResult(newPartBody(call.InText(0), call.InEnum(1, g_units), call.Out<tag_t>(2)));
}
void openPartAdapter(Call& call) { call.SetResult(openPartBody(call.InText(0), call.Out<tag_t>(1))); }
void savePartAdapter(Call& call) { call.SetResult(savePartBody()); }
void savePartAsAdapter(Call& call) { call.SetResult(savePartAsBody(call.InText(0))); }
void closePartAdapter(Call& call) { call.SetResult(closePartBody()); }
void findPartAdapter(Call& call) { call.SetResult(findPartBody(call.InText(0), call.Out<tag_t>(1))); }
void setWorkPartAdapter(Call& call) { call.SetResult(setWorkPartBody(call.InTag(0))); }

struct SessionAutomation {
    SessionAutomation() {
        g_session = JAM_create_class("Session", "");
        g_sessionPart = JAM_lookup_or_create_class("Part");
        g_units = JAM_lookup_or_create_enum("Session.Units", 4);
        JAM_add_enum_member(g_units, "Inches", PART_UNITS_ENGLISH);
        JAM_add_enum_member(g_units, "Millimeters", PART_UNITS_METRIC);
        JAM_declare_call_adapter(g_session, 0, "NewPart", newPartAdapter);
        JAM_declare_call_adapter(g_session, 0, "OpenPart", openPartAdapter);
        JAM_declare_call_adapter(g_session, 0, "SavePart", savePartAdapter);
        JAM_declare_call_adapter(g_session, 0, "SavePartAs", savePartAsAdapter);
        JAM_declare_call_adapter(g_session, 0, "ClosePart", closePartAdapter);
        JAM_declare_call_adapter(g_session, 0, "FindPart", findPartAdapter);
        JAM_declare_call_adapter(g_session, 0, "SetWorkPart", setWorkPartAdapter);
    }
} g_sessionAutomation;

}  // namespace
}  // namespace Internal
}  // namespace JAM
}  // namespace Vemo
