// The qualify-sketch command: role curves picked on a library sketch part get
// their role attributes on commit; everything else is checking, done by the
// builder's QualifySketchUtils, whose results the dialog reads.
#include "ship/no/ind/ShipJA_QualifySketchBuilder_SchemaRegistrant.h"

#include <cstdlib>
#include <string>

#include "ship/no/ind/ShipJA_AnchorPoint_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/rules/Ship_QualifySketchUtils.h"
#include "ship/no/ind/rules/Ship_SteelFeatureSpreadsheetData.h"
#include "vemo/attr.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/pdm.h"
#include "vemo/sketch.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

// Checks the picked role curves and the workbooks of a library sketch and then marks the curves.
// InitCreate makes the six selections and the QualifySketchUtils object, which keeps the validity
// flags and is deleted in implement_destroy. ValidateCurves turns the picks into flags,
// CheckQualification turns the flags into a code and a text, and commit either raises that code or
// writes the attributes. InitCreate has to come first, since many of the handlers use the utils
// without testing for them. Paths come from JoinedPath, which depends on whether ZANMGR is active.
std::string TextOf(const OM::Utf8String& s) { return s.GetChars() ? s.GetChars() : ""; }

// "Failed to set the spreadsheet datafile:": a parameter workbook that cannot be read.
const int kParameterFileUnreadable = 3685268;

// Lines make a role valid; points, arcs and conics of subtype 2 make it
// invalid; anything else leaves the flag as it was.
void CheckRole(tag_t picked, bool* valid) {
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(picked, &type, &subtype);
    if (type == OBJ_TYPE_LINE)
        *valid = true;
    else if (type == OBJ_TYPE_POINT || type == OBJ_TYPE_CIRCLE || (type == OBJ_TYPE_CONIC && subtype == 2))
        *valid = false;
}

}  // namespace

void QualifySketchBuilder::InitCreate(PART_part* part) {
    init_builder(part);
    PART_part* owner = ask_owning_part();
    // What is created below goes to the partition of the owning part, or to the current one when
    // there is no owner; the scope lasts until the method ends.
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    for (const OM::AttributeId* id : {&m_topLineAttId, &m_moldLineAttId, &m_baseLineAttId, &m_opposingMoldLineAttId,
                                      &m_shearLineAttId, &m_taperLineAttId})
        OM::SetReferencedSubObject(this, *id, SELECT_create_object());
    // The list of anchor points is made in the given part, so without a part there is none.
    if (part) OM::SetReferencedSubObject(this, m_anchorPointsAttId, UICOMPJA_list_create(part));
    auto* utils = new Ship::QualifySketchUtils;
    // The builder owns this object through a plain pointer. It is stored before the reading
    // starts, so the builder already holds it if a read raises.
    SetQualifySketchUtils(utils);
    utils->ReadRegistrationSpreadsheet();
    utils->FindoutSketchBodies();
}

void QualifySketchBuilder::implement_destroy() {
    Ship::QualifySketchUtils* utils = GetUtils();
    if (utils && Ship::QualifySketchUtils::GetInitStatus()) {
        // The sketches are listed in the utils, so they must be deactivated before the utils are
        // deleted.
        for (const auto& sketch : utils->GetSketchBodies()) SKETCH_deactivate(sketch.first, false, true);
    }
    // Deleting a null pointer does nothing, so a builder that never got its utils needs no test
    // here.
    delete utils;
    m_qualifySketchUtils = nullptr;
}

// With ZANMGR active the file name alone is the answer. Otherwise folder "/lib" and file "a.prt"
// give "/lib/a.prt", and so does "/lib/", as a slash is added only when missing. An empty folder
// gives an empty path, not the bare file name.
std::string QualifySketchBuilder::JoinedPath(const char* folder, const char* file) const {
    if (ZANMGR_is_active()) return file;
    char* expanded = ENV_expand_variables(folder);
    // A folder that cannot be expanded is used as it is written. The text is copied into path
    // before the expanded string is freed.
    std::string path = expanded ? expanded : folder;
    SM_free(expanded);
    if (path.empty()) return "";
    if (path.back() != '/') path += '/';
    return path + file;
}

int QualifySketchBuilder::OpenRegistrationSpreadSheetToEdit() { return 0; }

int QualifySketchBuilder::ReloadRegisterSpreadSheet() {
    GetUtils()->ReadRegistrationSpreadsheet();
    return 0;
}

int QualifySketchBuilder::OpenPartFile() {
    std::string path = JoinedPath(TextOf(m_modelPath).c_str(), TextOf(m_modelFile).c_str());
    // An empty folder means there is nothing to open, except with ZANMGR active, where the file
    // name is enough.
    if (!ZANMGR_is_active() && TextOf(m_modelPath).empty()) return 0;
    GetUtils()->OpenPartFile(UString(path));
    return 0;
}

int QualifySketchBuilder::ValidateSketchCurves() {
    GetUtils()->ValidateSketchCurves();
    return 0;
}

// The flags are rebuilt from the current picks on each call, so it can be run again after any
// change of selection.
int QualifySketchBuilder::ValidateCurves() {
    Ship::QualifySketchUtils* u = GetUtils();
    // Has to run before the loop, which starts from the flags the utils hold and changes them by
    // the kind of curve picked.
    u->ValidateSketchCurves();
    // Each row joins a selection with the utils' accessors for the same role; a wrong pairing
    // would put one role's result on another.
    struct Role {
        SELECT_OBJECT* selection;
        void (Ship::QualifySketchUtils::*setHas)(bool);
        bool (Ship::QualifySketchUtils::*isValid)() const;
        void (Ship::QualifySketchUtils::*setValid)(bool);
    } roles[] = {
        {m_topLine, &Ship::QualifySketchUtils::SetHasTopLine, &Ship::QualifySketchUtils::GetIsValidTopLine,
         &Ship::QualifySketchUtils::SetIsValidTopLine},
        {m_moldLine, &Ship::QualifySketchUtils::SetHasMoldLine, &Ship::QualifySketchUtils::GetIsValidMoldLine,
         &Ship::QualifySketchUtils::SetIsValidMoldLine},
        {m_baseLine, &Ship::QualifySketchUtils::SetHasBaseLine, &Ship::QualifySketchUtils::GetIsValidBaseLine,
         &Ship::QualifySketchUtils::SetIsValidBaseLine},
        {m_opposingMoldLine, &Ship::QualifySketchUtils::SetHasOpposingMoldLine,
         &Ship::QualifySketchUtils::GetIsValidOpposingMoldLine, &Ship::QualifySketchUtils::SetIsValidOpposingMoldLine},
        {m_shearLine, &Ship::QualifySketchUtils::SetHasShearLine, &Ship::QualifySketchUtils::GetIsValidShearLine,
         &Ship::QualifySketchUtils::SetIsValidShearLine},
        {m_taperLine, &Ship::QualifySketchUtils::SetHasTaperLine, &Ship::QualifySketchUtils::GetIsValidTaperLine,
         &Ship::QualifySketchUtils::SetIsValidTaperLine},
    };
    for (const Role& r : roles) {
        // A missing selection counts as nothing picked.
        tag_t picked = r.selection ? r.selection->GetValue() : NULL_TAG;
        (u->*r.setHas)(picked != NULL_TAG);
        if (!picked) continue;
        // CheckRole leaves the flag alone for kinds it does not judge, so it must start from the
        // present value and not from a fixed one.
        bool valid = (u->*r.isValid)();
        CheckRole(picked, &valid);
        (u->*r.setValid)(valid);
    }
    tag_t base = m_baseLine ? m_baseLine->GetValue() : NULL_TAG;
    tag_t shear = m_shearLine ? m_shearLine->GetValue() : NULL_TAG;
    // Comes after the loop because it needs the final flags: the two lines are compared only when
    // both are picked and valid.
    if (base && shear && u->GetIsValidBaseLine() && u->GetIsValidShearLine())
        u->SetIsBaseShearLineParallel(Ship::QualifySketchUtils::Is2LineParallel(base, shear));
    return 0;
}

int QualifySketchBuilder::ValidatePartAttributes() { return 0; }
int QualifySketchBuilder::OpenParameterSpreadSheetToEdit() { return 0; }

int QualifySketchBuilder::ReloadParameterSpreadSheet() {
    Ship::QualifySketchUtils* u = GetUtils();
    // With ZANMGR active the workbook and its image are downloaded by file name; otherwise the
    // name is put together from folder and file.
    if (ZANMGR_is_active()) {
        u->DownloadSpreadSheetFile(UString(TextOf(m_spreadSheetFile)), false);
        u->DownloadImageFile(UString(TextOf(m_spreadSheetFile)));
    } else if (!TextOf(m_spreadSheetPath).empty()) {
        // Reached only with a folder given; without one the earlier parameter file name stays and
        // is read again below.
        u->SetParameterFileName(
            UString(JoinedPath(TextOf(m_spreadSheetPath).c_str(), TextOf(m_spreadSheetFile).c_str())));
    }
    u->ReadParameterSpreadsheet();
    return 0;
}

int QualifySketchBuilder::ValidateParameterSpreadSheet() {
    Ship::QualifySketchUtils* u = GetUtils();
    // Cleared first, so that keywords found in an earlier check do not count for this one.
    u->ClearKeywordFlags();
    u->ValidateParameterSpreadsheet(u->GetParameterFileName());
    return 0;
}

int QualifySketchBuilder::ReloadTable() { return 0; }

int QualifySketchBuilder::UpdateSketch() {
    GetUtils()->UpdateSketch(m_activeRowIndex);
    return 0;
}

int QualifySketchBuilder::PreviewLeftImage() { return 0; }
int QualifySketchBuilder::PreviewRightImage() { return 0; }

AnchorPoint* QualifySketchBuilder::CreateNewAnchorPoint() { return AnchorPointFactory::Create(this); }

namespace {

bool QualifyGiven(const char* text) { return text && *text; }

// The value of an attribute of the type from its text.
Attr::Value QualifyAttributeValue(int type, const char* text) {
    switch (type) {
        // strtol reads the leading digits: "12mm" gives 12, and text without a number gives 0. The
        // real case below behaves the same way.
        case Attr::TYPE_INTEGER: return Attr::Value(static_cast<int>(std::strtol(text, nullptr, 10)));
        case Attr::TYPE_REAL: return Attr::Value(std::strtod(text, nullptr));
        case Attr::TYPE_STRING: return Attr::Value(UString(text));
        case Attr::TYPE_BOOLEAN:
            // Accepts "true" in any case or exactly "1"; everything else, "yes" included, is
            // false.
            return Attr::Value::Boolean(Ship::EqualIgnoringCase(text, "true") || std::string(text) == "1");
        case Attr::TYPE_DATE: return Attr::Value::Date(UString(text));
        default: break;
    }
    // Types without a case above end here, so a caller never gets a value of a type it did not ask
    // for.
    ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "%d is no attribute type.", type);
}

}  // namespace

// Answers -1 when the entity, the title or the value is missing, else 0. An empty value is
// accepted, only a null one is refused. The name is used only for an attribute without a category.
int QualifySketchBuilder::AssignAttribute(tag_t entity, const char* category, const char* title, const char* value,
                                          int type, const char* name) {
    if (!entity || !QualifyGiven(title) || !value) return -1;
    // Converted before anything is written, so an unknown type raises with the entity unchanged.
    Attr::Value a = QualifyAttributeValue(type, value);
    if (QualifyGiven(category)) {
        Attr::SetUserAttribute(entity, category, title, a);
        return 0;
    }
    Attr::SetUserAttribute(entity, "", title, a);
    if (QualifyGiven(name)) OBJ_set_name(entity, name);
    return 0;
}

// Answers -1 only for a missing entity or title; an attribute that is not found still gives 0.
int QualifySketchBuilder::RemoveAttribute(tag_t entity, const char* category, const char* title, int type) {
    if (!entity || !QualifyGiven(title)) return -1;
    Attr::UserAttribute found;
    if (QualifyGiven(category)) {
        // The lookup goes by title and type, so the category is compared afterwards; an attribute
        // of the same title in another category stays.
        if (Attr::GetUserAttribute(entity, title, static_cast<Attr::Type>(type), &found) &&
            found.category.str() == category)
            Attr::DeleteUserAttribute(entity, title, static_cast<Attr::Type>(type));
        return 0;
    }
    // A plain attribute is a string one: the type given does not choose it.
    if (OBJ_ask_type(entity) == OBJ_TYPE_POINT && Attr::GetUserAttribute(entity, title, Attr::TYPE_STRING, &found)) {
        // The marking must be read before the attribute is deleted below. A point marked as an
        // anchor point, in any letter case, loses its object name as well.
        const std::string marking = found.value.GetString().str();
        if (Ship::EqualIgnoringCase(marking, "ANCHOR_POINT") || Ship::EqualIgnoringCase(marking, "DEFAULT_ANCHOR_POINT"))
            OBJ_set_name(entity, nullptr);
    }
    // Runs for every kind of entity, not only for points.
    Attr::DeleteUserAttribute(entity, title, Attr::TYPE_STRING);
    return 0;
}

// Stops at the first fault, in the order registration workbook, parameter workbook, role curves.
// Answers 0 when all pass; text must point to a string.
int QualifySketchBuilder::CheckQualification(std::string* text) {
    Ship::QualifySketchUtils* u = GetUtils();
    if (!u) return 0;
    // Refreshes the role flags, so the answer fits the current picks even if the dialog has not
    // validated them.
    ValidateCurves();
    if (!u->GetIsValidRegFile()) {
        *text = u->GetRegFileErrorText();
        // The workbook's own code comes first; the general one stands in when it is 0.
        return u->GetRegFileError() ? u->GetRegFileError() : Ship::REGISTRATION_ERR_FILE;
    }
    // A parameter workbook that was never named is no fault; only a named one has to be valid.
    if (!u->GetParameterFileName().str().empty() && !u->GetIsValidParaFile()) {
        // The name is cut at "::" for the message: "sizes.xls::A" becomes "Cannot find file
        // sizes.xls.". Without "::" find gives npos and substr keeps the whole name.
        const std::string name = u->GetParameterFileName().str();
        *text = u->GetParaFileErrorText().empty() ? "Cannot find file " + name.substr(0, name.find("::")) + "."
                                                  : u->GetParaFileErrorText();
        return u->GetParaFileError() ? u->GetParaFileError() : kParameterFileUnreadable;
    }
    // A picked role curve that is no line: the role's own code.
    const struct {
        SELECT_OBJECT* selection;
        bool (Ship::QualifySketchUtils::*isValid)() const;
        int code;
    } roles[] = {
        {m_topLine, &Ship::QualifySketchUtils::GetIsValidTopLine, 3685926},
        {m_moldLine, &Ship::QualifySketchUtils::GetIsValidMoldLine, 3685909},
        {m_baseLine, &Ship::QualifySketchUtils::GetIsValidBaseLine, 3685911},
        {m_opposingMoldLine, &Ship::QualifySketchUtils::GetIsValidOpposingMoldLine, 3685912},
        {m_shearLine, &Ship::QualifySketchUtils::GetIsValidShearLine, 3685923},
        {m_taperLine, &Ship::QualifySketchUtils::GetIsValidTaperLine, 3685913},
    };
    // The table's order decides which role is reported when several are wrong; roles without a
    // pick are passed over.
    for (const auto& r : roles)
        if (r.selection && r.selection->GetValue() && !(u->*r.isValid)()) {
            // The empty text makes commit raise the code without a message of its own.
            text->clear();
            return r.code;
        }
    return 0;
}

bool QualifySketchBuilder::IsValidRegFile() const { return GetUtils() && GetUtils()->GetIsValidRegFile(); }
bool QualifySketchBuilder::IsValidParaFile() const { return GetUtils() && GetUtils()->GetIsValidParaFile(); }
bool QualifySketchBuilder::IsBaseShearLineParallel() const {
    return GetUtils() && GetUtils()->GetIsBaseShearLineParallel();
}

// The index follows the table: 0 top, 1 mold, 2 base, 3 opposing mold, 4 shear, 5 taper. Callers
// pass plain numbers, so the order must not change.
bool QualifySketchBuilder::IsValidRoleLine(int role) const {
    static bool (Ship::QualifySketchUtils::*const valid[])() const = {
        &Ship::QualifySketchUtils::GetIsValidTopLine,        &Ship::QualifySketchUtils::GetIsValidMoldLine,
        &Ship::QualifySketchUtils::GetIsValidBaseLine,       &Ship::QualifySketchUtils::GetIsValidOpposingMoldLine,
        &Ship::QualifySketchUtils::GetIsValidShearLine,      &Ship::QualifySketchUtils::GetIsValidTaperLine};
    // The range is tested before the table is indexed; without utils, or with a role outside 0 to
    // 5, the answer is false.
    return GetUtils() && role >= 0 && role < 6 && (GetUtils()->*valid[role])();
}

// The checks run in commit, which names the workbook at fault.
int QualifySketchBuilder::validate_nothrow() { return 0; }

tag_t QualifySketchBuilder::commit() {
    // A sketch whose checks fail is not qualified: nothing is written.
    std::string text;
    // Runs before the first attribute is written, so a failing check leaves the sketch unmarked.
    if (int code = CheckQualification(&text))
        ERROR_raise(__FILE__, __LINE__, code, text.empty() ? nullptr : text.c_str());
    // The shear line is marked under MK_AXIS, the other five roles under MK_TYPE.
    struct {
        SELECT_OBJECT* selection;
        const char* title;
        const char* value;
    } roles[] = {{m_topLine, "MK_TYPE", "TOPLINE"},      {m_moldLine, "MK_TYPE", "MOLDINGLINE"},
                 {m_baseLine, "MK_TYPE", "BASELINE"},    {m_opposingMoldLine, "MK_TYPE", "OPPOSINGMOLDINGLINE"},
                 {m_shearLine, "MK_AXIS", "SHEAR"},      {m_taperLine, "MK_TYPE", "TAPER"}};
    // Roles are optional: one without a pick writes nothing.
    for (const auto& r : roles)
        if (tag_t curve = r.selection ? r.selection->GetValue() : NULL_TAG)
            Ship::SHIP_UTILS_SetAttributeValue(curve, r.title, UString(r.value));
    // The workbook is uploaded only after the checks have passed and the curves are marked.
    GetUtils()->UploadSpreadSheetFile();
    UPDATE_do_update();
    return NULL_TAG;
}

char* QualifySketchBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.QualifySketchBuilder");
}

}  // namespace ShipJA
}  // namespace Vemo
