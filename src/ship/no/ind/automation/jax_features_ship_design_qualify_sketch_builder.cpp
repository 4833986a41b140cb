// Implementation functions of "Features.ShipDesign.QualifySketchBuilder".
#include <string>

#include "ship/no/ind/ShipJA_AnchorPoint_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_QualifySketchBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_qualify_sketch_builder_jam.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/error.h"
#include "vemo/om_host.h"
#include "vemo/sm.h"
#include "vemo/text.h"

using Vemo::ShipJA::QualifySketchBuilder;

namespace {

// The builder of a member called by its tag: tag 0, a deleted builder and
// an object of another class are refused with the host's codes.
QualifySketchBuilder* QualifySketchBuilderOf(tag_t tag) {
    // The class id and the class name must both belong to the template type, since the result is
    // used as that type from here on. Callers dereference the result at once without a null test,
    // so they depend on a refused tag not coming back as a null pointer.
    return SHIP_UTILS_ask_object_of_tag<QualifySketchBuilder>(tag, QualifySketchBuilder::ThisClassId,
                                                              "Vemo::ShipJA::QualifySketchBuilder");
}

// The command methods act on the builder of the tag and answer its result.
template <typename Method>
int RunQualifySketchCommand(tag_t tag, Method method) {
    // The parentheses are needed because a call binds tighter than ->*. The method must take no
    // arguments and give a result that converts to int. That result is the caller's return code,
    // unlike the property accessors below, which answer a fixed 0.
    return (QualifySketchBuilderOf(tag)->*method)();
}

// A text argument as the builder takes it: null stays null (no text given).
class QualifySketchArg {
public:
    // Whether a text was given depends on the pointer alone, not on its content. A null t makes
    // get() answer null, while a TEXT_s whose utf8 is null counts as given and makes it answer an
    // empty string.
    explicit QualifySketchArg(const TEXT_s* t) : m_given(t != nullptr) {
        // The stated length decides how many bytes are copied, so the source needs no terminator:
        // utf8 "ABCD" with length 2 is stored as "AB". The string adds its own terminator for
        // c_str().
        if (t && t->utf8) m_text.assign(t->utf8, t->length);
    }
    // The pointer refers to storage inside this object and dies with it. A caller may use it
    // within the same full expression as a temporary, but must not keep it beyond that.
    const char* get() const { return m_given ? m_text.c_str() : nullptr; }

private:
    // Kept beside the text because an empty m_text alone could not tell a null argument from an
    // empty one.
    bool m_given;
    std::string m_text;
};

}  // namespace

// Property accessors receive the builder itself and use it without a check, while the command
// methods further down receive a tag and resolve it first.
int JAX_QUALIFY_SKETCH_BUILDER_get_ShipNo(const Vemo::ShipJA::QualifySketchBuilder* object, int* shipno) {
    *shipno = object->GetShipNo();
    return 0;
}

int JAX_QUALIFY_SKETCH_BUILDER_set_ShipNo(Vemo::ShipJA::QualifySketchBuilder* object, int shipno) {
    object->SetShipNo(shipno);
    return 0;
}

int JAX_QUALIFY_SKETCH_BUILDER_get_Feature(const Vemo::ShipJA::QualifySketchBuilder* object, int* feature) {
    *feature = object->GetFeature();
    return 0;
}

int JAX_QUALIFY_SKETCH_BUILDER_set_Feature(Vemo::ShipJA::QualifySketchBuilder* object, int feature) {
    object->SetFeature(feature);
    return 0;
}

int JAX_QUALIFY_SKETCH_BUILDER_get_ContextAttribute(const Vemo::ShipJA::QualifySketchBuilder* object, int* contextattribute) {
    *contextattribute = object->GetContextAttribute();
    return 0;
}

int JAX_QUALIFY_SKETCH_BUILDER_set_ContextAttribute(Vemo::ShipJA::QualifySketchBuilder* object, int contextattribute) {
    object->SetContextAttribute(contextattribute);
    return 0;
}

int JAX_QUALIFY_SKETCH_BUILDER_get_SectionType(const Vemo::ShipJA::QualifySketchBuilder* object, int* sectiontype) {
    *sectiontype = object->GetSectionType();
    return 0;
}

int JAX_QUALIFY_SKETCH_BUILDER_set_SectionType(Vemo::ShipJA::QualifySketchBuilder* object, int sectiontype) {
    object->SetSectionType(sectiontype);
    return 0;
}

// The copy gives the caller a text of its own; the other path and file getters below work the same
// way.
int JAX_QUALIFY_SKETCH_BUILDER_get_ModelPath(const Vemo::ShipJA::QualifySketchBuilder* object, TEXT_s** modelpath) {
    *modelpath = object->GetModelPath().copy();
    return 0;
}

// The text goes to the builder as the TEXT_s pointer it came as. QualifySketchArg is not used
// here, because that wrapper serves methods taking plain character pointers.
int JAX_QUALIFY_SKETCH_BUILDER_set_ModelPath(Vemo::ShipJA::QualifySketchBuilder* object, const TEXT_s* modelpath) {
    object->SetModelPath(modelpath);
    return 0;
}

int JAX_QUALIFY_SKETCH_BUILDER_get_ModelFile(const Vemo::ShipJA::QualifySketchBuilder* object, TEXT_s** modelfile) {
    *modelfile = object->GetModelFile().copy();
    return 0;
}

int JAX_QUALIFY_SKETCH_BUILDER_set_ModelFile(Vemo::ShipJA::QualifySketchBuilder* object, const TEXT_s* modelfile) {
    object->SetModelFile(modelfile);
    return 0;
}

int JAX_QUALIFY_SKETCH_BUILDER_get_SpreadSheetPath(const Vemo::ShipJA::QualifySketchBuilder* object, TEXT_s** spreadsheetpath) {
    *spreadsheetpath = object->GetSpreadSheetPath().copy();
    return 0;
}

int JAX_QUALIFY_SKETCH_BUILDER_set_SpreadSheetPath(Vemo::ShipJA::QualifySketchBuilder* object, const TEXT_s* spreadsheetpath) {
    object->SetSpreadSheetPath(spreadsheetpath);
    return 0;
}

int JAX_QUALIFY_SKETCH_BUILDER_get_SpreadSheetFile(const Vemo::ShipJA::QualifySketchBuilder* object, TEXT_s** spreadsheetfile) {
    *spreadsheetfile = object->GetSpreadSheetFile().copy();
    return 0;
}

int JAX_QUALIFY_SKETCH_BUILDER_set_SpreadSheetFile(Vemo::ShipJA::QualifySketchBuilder* object, const TEXT_s* spreadsheetfile) {
    object->SetSpreadSheetFile(spreadsheetfile);
    return 0;
}

// The tag is resolved on each call, so a builder deleted since the last call is refused before the
// method runs. The return value is the builder method's own result and has to be looked at, unlike
// the 0 of the accessors.
int JAX_QUALIFY_SKETCH_BUILDER_OpenRegistrationSpreadSheetToEdit(tag_t object) {
    return RunQualifySketchCommand(object, &QualifySketchBuilder::OpenRegistrationSpreadSheetToEdit);
}

int JAX_QUALIFY_SKETCH_BUILDER_ReloadRegisterSpreadSheet(tag_t object) {
    return RunQualifySketchCommand(object, &QualifySketchBuilder::ReloadRegisterSpreadSheet);
}

int JAX_QUALIFY_SKETCH_BUILDER_OpenPartFile(tag_t object) {
    return RunQualifySketchCommand(object, &QualifySketchBuilder::OpenPartFile);
}

// Hands out the builder's selection object for this line, not a copy and not the chosen curve
// itself. There is no setter; whether the line passed its check is a separate question, answered
// by get_IsValidTopLine.
int JAX_QUALIFY_SKETCH_BUILDER_get_TopLine(const Vemo::ShipJA::QualifySketchBuilder* object, Vemo::SELECT_OBJECT** selecttopline) {
    *selecttopline = object->GetSelectTopLine();
    return 0;
}

int JAX_QUALIFY_SKETCH_BUILDER_get_MoldLine(const Vemo::ShipJA::QualifySketchBuilder* object, Vemo::SELECT_OBJECT** selectmoldline) {
    *selectmoldline = object->GetSelectMoldLine();
    return 0;
}

int JAX_QUALIFY_SKETCH_BUILDER_get_BaseLine(const Vemo::ShipJA::QualifySketchBuilder* object, Vemo::SELECT_OBJECT** selectbaseline) {
    *selectbaseline = object->GetSelectBaseLine();
    return 0;
}

int JAX_QUALIFY_SKETCH_BUILDER_get_OpposingMoldLine(const Vemo::ShipJA::QualifySketchBuilder* object, Vemo::SELECT_OBJECT** selectopposingmoldline) {
    *selectopposingmoldline = object->GetSelectOpposingMoldLine();
    return 0;
}

int JAX_QUALIFY_SKETCH_BUILDER_get_TaperLine(const Vemo::ShipJA::QualifySketchBuilder* object, Vemo::SELECT_OBJECT** selecttaperline) {
    *selecttaperline = object->GetSelectTaperLine();
    return 0;
}

int JAX_QUALIFY_SKETCH_BUILDER_get_ShearLine(const Vemo::ShipJA::QualifySketchBuilder* object, Vemo::SELECT_OBJECT** selectshearline) {
    *selectshearline = object->GetSelectShearLine();
    return 0;
}

// The returned code is one result for the whole command. The verdict on a single line is read
// afterwards through the IsValid getters at the end.
int JAX_QUALIFY_SKETCH_BUILDER_ValidateCurves(tag_t object) {
    return RunQualifySketchCommand(object, &QualifySketchBuilder::ValidateCurves);
}

int JAX_QUALIFY_SKETCH_BUILDER_get_ModelList(const Vemo::ShipJA::QualifySketchBuilder* object, Vemo::UICOMPJA_list** modellist) {
    *modellist = object->GetModelList();
    return 0;
}

// A separate builder method from ValidateCurves; the two are not interchangeable despite the
// similar names.
int JAX_QUALIFY_SKETCH_BUILDER_ValidateSketchCurves(tag_t object) {
    return RunQualifySketchCommand(object, &QualifySketchBuilder::ValidateSketchCurves);
}

int JAX_QUALIFY_SKETCH_BUILDER_ValidatePartAttributes(tag_t object) {
    return RunQualifySketchCommand(object, &QualifySketchBuilder::ValidatePartAttributes);
}

int JAX_QUALIFY_SKETCH_BUILDER_OpenParameterSpreadSheetToEdit(tag_t object) {
    return RunQualifySketchCommand(object, &QualifySketchBuilder::OpenParameterSpreadSheetToEdit);
}

// Reloading and ValidateParameterSpreadSheet are separate calls at this level: neither wrapper
// triggers the other, so a caller wanting both results makes both calls.
int JAX_QUALIFY_SKETCH_BUILDER_ReloadParameterSpreadSheet(tag_t object) {
    return RunQualifySketchCommand(object, &QualifySketchBuilder::ReloadParameterSpreadSheet);
}

int JAX_QUALIFY_SKETCH_BUILDER_ValidateParameterSpreadSheet(tag_t object) {
    return RunQualifySketchCommand(object, &QualifySketchBuilder::ValidateParameterSpreadSheet);
}

int JAX_QUALIFY_SKETCH_BUILDER_ReloadTable(tag_t object) {
    return RunQualifySketchCommand(object, &QualifySketchBuilder::ReloadTable);
}

int JAX_QUALIFY_SKETCH_BUILDER_get_ActiveRowIndex(const Vemo::ShipJA::QualifySketchBuilder* object, int* activerowindex) {
    *activerowindex = object->GetActiveRowIndex();
    return 0;
}

// The index is not compared with the number of rows here, so negative or too large values reach
// the builder unchanged.
int JAX_QUALIFY_SKETCH_BUILDER_set_ActiveRowIndex(Vemo::ShipJA::QualifySketchBuilder* object, int activerowindex) {
    object->SetActiveRowIndex(activerowindex);
    return 0;
}

int JAX_QUALIFY_SKETCH_BUILDER_UpdateSketch(tag_t object) {
    return RunQualifySketchCommand(object, &QualifySketchBuilder::UpdateSketch);
}

int JAX_QUALIFY_SKETCH_BUILDER_PreviewLeftImage(tag_t object) {
    return RunQualifySketchCommand(object, &QualifySketchBuilder::PreviewLeftImage);
}

int JAX_QUALIFY_SKETCH_BUILDER_PreviewRightImage(tag_t object) {
    return RunQualifySketchCommand(object, &QualifySketchBuilder::PreviewRightImage);
}

int JAX_QUALIFY_SKETCH_BUILDER_create_new_anchor_point(Vemo::ShipJA::QualifySketchBuilder* object, Vemo::ShipJA::AnchorPoint** newanchor) {
    // The out pointer is tested before the builder is called, so with a null newanchor no anchor
    // point is created at all, and the call still answers 0. This keeps a new anchor from being
    // made with nobody to receive it.
    if (newanchor) *newanchor = object->CreateNewAnchorPoint();
    return 0;
}

// The builder only names the call; the attributes go on the entity.
int JAX_QUALIFY_SKETCH_BUILDER_AssignAttribute(tag_t object, tag_t entity, const TEXT_s* category, const TEXT_s* title, const TEXT_s* a_value, int attrType, const TEXT_s* objname) {
    // The builder tag is resolved before any text is converted, so a refused tag stops the call
    // with nothing passed on. The entity tag is not examined here and goes to the builder as
    // given.
    QualifySketchBuilder* b = QualifySketchBuilderOf(object);
    // The four QualifySketchArg temporaries live until this full expression ends, which is after
    // AssignAttribute returns, so their pointers hold during the call. Splitting the statement and
    // keeping only the pointers would leave them dangling. A null title arrives as null, an empty
    // one as "".
    return b->AssignAttribute(entity, QualifySketchArg(category).get(), QualifySketchArg(title).get(),
                              QualifySketchArg(a_value).get(), attrType, QualifySketchArg(objname).get());
}

int JAX_QUALIFY_SKETCH_BUILDER_RemoveAttribute(tag_t object, tag_t entity, const TEXT_s* category, const TEXT_s* title, int attrType) {
    QualifySketchBuilder* b = QualifySketchBuilderOf(object);
    // Takes the same category, title and type as the assignment, but neither value nor object
    // name, so these cannot narrow down what is removed. The texts follow the same null and
    // lifetime rules.
    return b->RemoveAttribute(entity, QualifySketchArg(category).get(), QualifySketchArg(title).get(), attrType);
}

// The flags of the builder's checks, read after the command methods ran them
// (ReloadRegisterSpreadSheet, ReloadParameterSpreadSheet, ValidateCurves).
int JAX_QUALIFY_SKETCH_BUILDER_get_IsValidRegFile(const Vemo::ShipJA::QualifySketchBuilder* object, bool* valid) {
    *valid = object->IsValidRegFile();
    return 0;
}

// Reports a stored verdict without loading or checking the file itself, so the answer is as old as
// the last check.
int JAX_QUALIFY_SKETCH_BUILDER_get_IsValidParaFile(const Vemo::ShipJA::QualifySketchBuilder* object, bool* valid) {
    *valid = object->IsValidParaFile();
    return 0;
}

// The number given to IsValidRoleLine selects the line: 0 top, 1 mold, 2 base, 3 opposing mold, 4
// shear, 5 taper. These wrappers are the place where names and numbers meet, so any renumbering in
// the builder must be repeated here.
int JAX_QUALIFY_SKETCH_BUILDER_get_IsValidTopLine(const Vemo::ShipJA::QualifySketchBuilder* object, bool* valid) {
    *valid = object->IsValidRoleLine(0);
    return 0;
}

int JAX_QUALIFY_SKETCH_BUILDER_get_IsValidMoldLine(const Vemo::ShipJA::QualifySketchBuilder* object, bool* valid) {
    *valid = object->IsValidRoleLine(1);
    return 0;
}

int JAX_QUALIFY_SKETCH_BUILDER_get_IsValidBaseLine(const Vemo::ShipJA::QualifySketchBuilder* object, bool* valid) {
    *valid = object->IsValidRoleLine(2);
    return 0;
}

int JAX_QUALIFY_SKETCH_BUILDER_get_IsValidOpposingMoldLine(const Vemo::ShipJA::QualifySketchBuilder* object,
                                                          bool* valid) {
    *valid = object->IsValidRoleLine(3);
    return 0;
}

// Shear is 4 and taper is 5, although the selection getters above have taper before shear;
// following that order here would swap the two answers.
int JAX_QUALIFY_SKETCH_BUILDER_get_IsValidShearLine(const Vemo::ShipJA::QualifySketchBuilder* object, bool* valid) {
    *valid = object->IsValidRoleLine(4);
    return 0;
}

int JAX_QUALIFY_SKETCH_BUILDER_get_IsValidTaperLine(const Vemo::ShipJA::QualifySketchBuilder* object, bool* valid) {
    *valid = object->IsValidRoleLine(5);
    return 0;
}

// Concerns a pair of lines, so it has an accessor of its own instead of a role number.
int JAX_QUALIFY_SKETCH_BUILDER_get_IsBaseShearLineParallel(const Vemo::ShipJA::QualifySketchBuilder* object,
                                                          bool* parallel) {
    *parallel = object->IsBaseShearLineParallel();
    return 0;
}
