// Implementation functions of "Features.ShipDesign.ProfileBuilder".
#include "ship/no/ind/ShipJA_ProfileBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_profile_builder_jam.h"
#include "vemo/error.h"

using Vemo::ShipJA::ProfileBuilder;

// Exposes ProfileBuilder as plain functions over its type options, guides, offsets, end cuts,
// attributes, belt and profile sizes and tolerances. Enumerated options cross the interface as int
// and are cast both ways, while attributes, types and sizes are already int. The available-value
// functions ask the builder for string lists, and the size lists depend on the type currently set,
// so a type has to be set before its sizes are requested. No state is kept here, and the return
// value of 0 carries no outcome.
int JAX_PROFILE_BUILDER_get_type(const ProfileBuilder* object, int* type) {
    *type = static_cast<int>(object->GetType());
    return 0;
}

int JAX_PROFILE_BUILDER_set_type(ProfileBuilder* object, int type) {
    object->SetType(static_cast<JA_PROFILE_BUILDER_TypeOption>(type));
    return 0;
}

int JAX_PROFILE_BUILDER_get_SectionType(const ProfileBuilder* object, int* sectiontype) {
    *sectiontype = static_cast<int>(object->GetSectionType());
    return 0;
}

// The section option is one of several int options with different enumerations. The cast accepts
// any of their numbers, so the caller must take the value from JA_PROFILE_BUILDER_SectionOption.
int JAX_PROFILE_BUILDER_set_SectionType(ProfileBuilder* object, int sectiontype) {
    object->SetSectionType(static_cast<JA_PROFILE_BUILDER_SectionOption>(sectiontype));
    return 0;
}

int JAX_PROFILE_BUILDER_get_OrientType(const ProfileBuilder* object, int* orienttype) {
    *orienttype = static_cast<int>(object->GetOrientType());
    return 0;
}

// Changes the orientation option only. The rotation angle and the coordinate system selection have
// getters of their own and are not altered by this call itself.
int JAX_PROFILE_BUILDER_set_OrientType(ProfileBuilder* object, int orienttype) {
    object->SetOrientType(static_cast<JA_PROFILE_BUILDER_OrientationOption>(orienttype));
    return 0;
}

int JAX_PROFILE_BUILDER_get_belt_alignment(const ProfileBuilder* object, int* beltalignment) {
    *beltalignment = static_cast<int>(object->GetBeltAlignment());
    return 0;
}

// The explicit casts in this setter and its getter keep working even if the alignment enumeration
// is scoped, which an implicit conversion to int would not.
int JAX_PROFILE_BUILDER_set_belt_alignment(ProfileBuilder* object, int beltalignment) {
    object->SetBeltAlignment(static_cast<JA_PROFILE_BUILDER_Alignment>(beltalignment));
    return 0;
}

int JAX_PROFILE_BUILDER_get_EndCutType(const ProfileBuilder* object, int* endcuttype) {
    *endcuttype = static_cast<int>(object->GetEndCutType());
    return 0;
}

// Sets one cut type for the profile, whereas the details of the cuts are held in two blocks, one
// for the start and one for the end.
int JAX_PROFILE_BUILDER_set_EndCutType(ProfileBuilder* object, int endcuttype) {
    object->SetEndCutType(static_cast<JA_PROFILE_BUILDER_EndCutOption>(endcuttype));
    return 0;
}

int JAX_PROFILE_BUILDER_get_SelectFace(const ProfileBuilder* object, Vemo::SC_collector** selectface) {
    *selectface = object->GetSelectFace();
    return 0;
}

// Returns the expression, so the angle stays driven by it. A caller changes the angle by editing
// that expression, as there is no setter taking a number.
int JAX_PROFILE_BUILDER_get_AngleOfRotation(const ProfileBuilder* object, Vemo::EXP_expression** angleofrotation) {
    *angleofrotation = object->GetAngleOfRotation();
    return 0;
}

int JAX_PROFILE_BUILDER_get_FaceOffsetExpression(const ProfileBuilder* object, Vemo::EXP_expression** faceoffsetexpression) {
    *faceoffsetexpression = object->GetFaceOffsetExpression();
    return 0;
}

int JAX_PROFILE_BUILDER_get_GuideSection(const ProfileBuilder* object, Vemo::SC_section** guidesection) {
    *guidesection = object->GetGuideSection();
    return 0;
}

int JAX_PROFILE_BUILDER_get_GuideOffsetExpression(const ProfileBuilder* object, Vemo::EXP_expression** guideoffsetexpression) {
    *guideoffsetexpression = object->GetGuideOffsetExpression();
    return 0;
}

int JAX_PROFILE_BUILDER_get_SelectCsys(const ProfileBuilder* object, Vemo::SELECT_OBJECT_list** selectcsys) {
    *selectcsys = object->GetSelectCsys();
    return 0;
}

int JAX_PROFILE_BUILDER_get_PlateHeight(const ProfileBuilder* object, Vemo::EXP_expression** plateheight) {
    *plateheight = object->GetPlateHeight();
    return 0;
}

int JAX_PROFILE_BUILDER_get_PlateWIdth(const ProfileBuilder* object, Vemo::EXP_expression** platewidth) {
    *platewidth = object->GetPlateWidth();
    return 0;
}

int JAX_PROFILE_BUILDER_get_StartEndCutBlock(const ProfileBuilder* object, Vemo::ShipJA::EndCutBlockBuilder** startendcutblock) {
    *startendcutblock = object->GetStartEndCutBlock();
    return 0;
}

// The first End names the end of the profile and EndCut names the kind of block. The start block
// has the same type, so exchanging the two getters would compile and silently swap the ends.
int JAX_PROFILE_BUILDER_get_EndEndCutBlock(const ProfileBuilder* object, Vemo::ShipJA::EndCutBlockBuilder** endendcutblock) {
    *endendcutblock = object->GetEndEndCutBlock();
    return 0;
}

int JAX_PROFILE_BUILDER_get_KeepFace(const ProfileBuilder* object, bool* keepface) {
    *keepface = object->GetKeepFace();
    return 0;
}

int JAX_PROFILE_BUILDER_set_KeepFace(ProfileBuilder* object, bool keepface) {
    object->SetKeepFace(keepface);
    return 0;
}

int JAX_PROFILE_BUILDER_get_FaceOffsetVector(const ProfileBuilder* object, bool* faceoffsetvector) {
    *faceoffsetvector = object->GetFaceOffsetVector();
    return 0;
}

// Despite the word vector this is a bool, kept apart from the face offset expression. Setting it
// does not change the expression through this function.
int JAX_PROFILE_BUILDER_set_FaceOffsetVector(ProfileBuilder* object, bool faceoffsetvector) {
    object->SetFaceOffsetVector(faceoffsetvector);
    return 0;
}

int JAX_PROFILE_BUILDER_get_KeepGuide(const ProfileBuilder* object, bool* keepguide) {
    *keepguide = object->GetKeepGuide();
    return 0;
}

int JAX_PROFILE_BUILDER_set_KeepGuide(ProfileBuilder* object, bool keepguide) {
    object->SetKeepGuide(keepguide);
    return 0;
}

int JAX_PROFILE_BUILDER_get_GuideOffsetVector(const ProfileBuilder* object, bool* guideoffsetvector) {
    *guideoffsetvector = object->GetGuideOffsetVector();
    return 0;
}

// The guide has its own flag and its own offset expression, parallel to those of the face.
// Changing the guide side here leaves the face side alone.
int JAX_PROFILE_BUILDER_set_GuideOffsetVector(ProfileBuilder* object, bool guideoffsetvector) {
    object->SetGuideOffsetVector(guideoffsetvector);
    return 0;
}

int JAX_PROFILE_BUILDER_get_attribute_name(const ProfileBuilder* object, int* name) {
    *name = object->GetAttributeName();
    return 0;
}

// The name is an int and not text. The texts on offer come from get_available_attribute_names, and
// this layer does not check the number against that list.
int JAX_PROFILE_BUILDER_set_attribute_name(ProfileBuilder* object, int name) {
    object->SetAttributeName(name);
    return 0;
}

int JAX_PROFILE_BUILDER_get_attribute_material(const ProfileBuilder* object, int* material) {
    *material = object->GetAttributeMaterial();
    return 0;
}

int JAX_PROFILE_BUILDER_set_attribute_material(ProfileBuilder* object, int material) {
    object->SetAttributeMaterial(material);
    return 0;
}

int JAX_PROFILE_BUILDER_get_belt_type(const ProfileBuilder* object, int* type) {
    *type = object->GetBeltType();
    return 0;
}

// Call this before get_available_belt_sizes, which reads the belt type back from the builder. A
// size list fetched earlier belongs to the previous type and should be requested again.
int JAX_PROFILE_BUILDER_set_belt_type(ProfileBuilder* object, int type) {
    object->SetBeltType(type);
    return 0;
}

int JAX_PROFILE_BUILDER_get_belt_size(const ProfileBuilder* object, int* size) {
    *size = object->GetBeltSize();
    return 0;
}

int JAX_PROFILE_BUILDER_set_belt_size(ProfileBuilder* object, int size) {
    object->SetBeltSize(size);
    return 0;
}

int JAX_PROFILE_BUILDER_get_profile_type(const ProfileBuilder* object, int* type) {
    *type = object->GetProfileType();
    return 0;
}

// The profile type plays the same part for profile sizes as the belt type does for belt sizes. The
// stored size is not adjusted here, so a caller sets it again after a change of type.
int JAX_PROFILE_BUILDER_set_profile_type(ProfileBuilder* object, int type) {
    object->SetProfileType(type);
    return 0;
}

int JAX_PROFILE_BUILDER_get_profile_size(const ProfileBuilder* object, int* size) {
    *size = object->GetProfileSize();
    return 0;
}

int JAX_PROFILE_BUILDER_set_profile_size(ProfileBuilder* object, int size) {
    object->SetProfileSize(size);
    return 0;
}

// The builder fills the string array through names and returns how many entries it holds, which
// becomes the count. The array pointer is passed on untouched, so the caller must use both outputs
// together.
int JAX_PROFILE_BUILDER_get_available_attribute_names(ProfileBuilder* object, int* names_count, char*** names) {
    *names_count = object->GetAvailableAttributeNames(names);
    return 0;
}

int JAX_PROFILE_BUILDER_get_available_attribute_materials(ProfileBuilder* object, int* materials_count, char*** materials) {
    *materials_count = object->GetAvailableAttributeMaterials(materials);
    return 0;
}

int JAX_PROFILE_BUILDER_get_available_belt_types(ProfileBuilder* object, int* belttypes_count, char*** belttypes) {
    *belttypes_count = object->GetBeltTypes(belttypes);
    return 0;
}

// The type is no parameter: the sizes are those for the belt type the builder holds at this
// moment. To list the sizes of another type, the caller first has to set that type, which changes
// the builder.
int JAX_PROFILE_BUILDER_get_available_belt_sizes(ProfileBuilder* object, int* beltsizes_count, char*** beltsizes) {
    *beltsizes_count = object->GetBeltSizes(object->GetBeltType(), beltsizes);
    return 0;
}

int JAX_PROFILE_BUILDER_get_available_profile_types(ProfileBuilder* object, int* profiletypes_count, char*** profiletypes) {
    *profiletypes_count = object->GetProfileTypes(profiletypes);
    return 0;
}

// Uses the current profile type, not the belt type. The two size lists are otherwise built alike,
// so mixing up the type getter would still compile and return sizes for the wrong part.
int JAX_PROFILE_BUILDER_get_available_profile_sizes(ProfileBuilder* object, int* profilesizes_count, char*** profilesizes) {
    *profilesizes_count = object->GetProfileSizes(object->GetProfileType(), profilesizes);
    return 0;
}

// Hands out a tag instead of a pointer. The object is tested first because it may be absent, in
// which case the caller gets NULL_TAG and must check for it before using the tag.
int JAX_PROFILE_BUILDER_get_CurveLengthData(const ProfileBuilder* object, tag_t* curvelengthdata) {
    *curvelengthdata = object->GetCurveLengthData() ? object->GetCurveLengthData()->ask_tag() : NULL_TAG;
    return 0;
}

int JAX_PROFILE_BUILDER_get_DistanceTolerance(const ProfileBuilder* object, double* distancetolerance) {
    *distancetolerance = object->GetDistanceTolerance();
    return 0;
}

// Passed on without conversion or a range test, separately from the angular tolerance, so setting
// one does not scale or reset the other here.
int JAX_PROFILE_BUILDER_set_DistanceTolerance(ProfileBuilder* object, double distancetolerance) {
    object->SetDistanceTolerance(distancetolerance);
    return 0;
}

int JAX_PROFILE_BUILDER_get_AngularTolerance(const ProfileBuilder* object, double* angulartolerance) {
    *angulartolerance = object->GetAngularTolerance();
    return 0;
}

int JAX_PROFILE_BUILDER_set_AngularTolerance(ProfileBuilder* object, double angulartolerance) {
    object->SetAngularTolerance(angulartolerance);
    return 0;
}
