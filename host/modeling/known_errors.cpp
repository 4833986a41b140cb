// Which codes are modelling failures, and the texts of the selection and
// placement codes of feature builders.
#include "vemo/known_errors.h"

#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/kernel_types.h"

namespace {

// A table a drafting tool was asked to make without rows.
const int kTableEmpty = 672271;

// Each table here ends with a row of code 0 and a null text that marks its end, so new rows go
// above it. A row alone does not make its text available: its code must also be registered with
// the same table in the constructor below.
const ERROR_table_entry_s kSpecifyCsysTable[] = {
    {MODL_ERR_SPECIFY_CSYS, "Placing by a specified coordinate system is not available for this feature."},
    {0, nullptr}};
const ERROR_table_entry_s kOccurrenceTable[] = {
    {MODL_NOTE_OCCURRENCE_SELECTION,
     "The selected object belongs to a component; select it in the part that owns it, made the work part."},
    {0, nullptr}};

const ERROR_table_entry_s kEditOneBodyTable[] = {
    {MODL_ERR_EDIT_ONE_BODY, "Select exactly one body to edit this feature."}, {0, nullptr}};

// The checks of the inverse bending lines builder that no block of the
// modelling texts covers.
const ERROR_table_entry_s kBendingLinesTable[] = {
    {674290, "The neutral axis percentage must lie between 0 and 100."},
    {674912, "The selected body does not lie in the part of the feature being edited."},
    {0, nullptr}};

const ERROR_table_entry_s kGuideTable[] = {
    {MODL_ERR_GUIDE_NO_LENGTH, "The guide has no length."},
    {MODL_ERR_GUIDE_CHAIN, "The guide chain is not connected."},
    {MODL_ERR_SECTION_TOO_SMALL, "The plate section's height and width must exceed the distance tolerance."},
    {MODL_ERR_NO_PLACEMENT_FACE, "No placement face is given, or none is near the guide."},
    {0, nullptr}};

// The chamfer text holds a line break, so whatever displays it must cope with two lines.
const ERROR_table_entry_s kShipFeatureTable[] = {
    {MODL_ERR_FACE_SPLIT_SHARED, "The edges shared by the faces could not be read."},
    {MODL_ERR_CHAMFER_G1_DEPTH, "Depth inconsistent for the g1 edges.\n Investigate the geometry."},
    {MODL_ERR_TYPE_CHANGED_ON_EDIT, "The type of a feature cannot be changed when it is edited."},
    {MODL_ERR_DISTANCE_TOLERANCE, "Distance tolerance less than zero."},
    {MODL_ERR_ANGLE_TOLERANCE, "Angle tolerance less than zero."},
    {MODL_ERR_WELD_GAP_TOLERANCE, "Weld gap tolerance less than zero."},
    {kTableEmpty, "Table is empty"},
    {MODL_ERR_PARENT_NOT_LOADED, "A selected object lies in a part that is not loaded."},
    {0, nullptr}};

// The one static instance registers the texts while the program's static objects are initialised.
// A lookup made earlier than that, from another static constructor, does not find them.
struct KnownErrorsRegistrar {
    KnownErrorsRegistrar() {
        // The 1 is the length of the code range a call covers, so each code is registered by
        // itself and its neighbours stay free for other decoders.
        for (int code : {MODL_ERR_GUIDE_NO_LENGTH, MODL_ERR_GUIDE_CHAIN, MODL_ERR_SECTION_TOO_SMALL,
                         MODL_ERR_NO_PLACEMENT_FACE})
            ERROR_register_decoder_fn(code, 1, ERROR_decode_in_table, kGuideTable);
        // One range over both codes would have to span 674290 to 674912, which is 623 codes, and
        // claim 621 that this table has no text for.
        for (int code : {674290, 674912}) ERROR_register_decoder_fn(code, 1, ERROR_decode_in_table, kBendingLinesTable);
        ERROR_register_decoder_fn(MODL_ERR_SPECIFY_CSYS, 1, ERROR_decode_in_table, kSpecifyCsysTable);
        ERROR_register_decoder_fn(MODL_NOTE_OCCURRENCE_SELECTION, 1, ERROR_decode_in_table, kOccurrenceTable);
        ERROR_register_decoder_fn(MODL_ERR_EDIT_ONE_BODY, 1, ERROR_decode_in_table, kEditOneBodyTable);
        // Spelling out the list type converts each code to int. Bare braces would compile only if
        // all the elements had one type, and kTableEmpty is an int.
        for (int code : std::initializer_list<int>{MODL_ERR_FACE_SPLIT_SHARED, MODL_ERR_CHAMFER_G1_DEPTH,
                                                   MODL_ERR_TYPE_CHANGED_ON_EDIT, MODL_ERR_DISTANCE_TOLERANCE,
                                                   MODL_ERR_ANGLE_TOLERANCE, MODL_ERR_WELD_GAP_TOLERANCE, kTableEmpty,
                                                   MODL_ERR_PARENT_NOT_LOADED})
            ERROR_register_decoder_fn(code, 1, ERROR_decode_in_table, kShipFeatureTable);
    }
} g_knownErrorsRegistrar;

// Both ends count as inside, which is why the caller ends the kernel block at base plus size minus
// 1.
bool within(int code, int low, int high) { return code >= low && code <= high; }

}  // namespace

bool MSWP_is_known_error(int code) {
    // This code counts as known before the ranges and the message lookup are tried, so it needs
    // neither.
    if (code == FEATURE_ERR_TOPOLOGY_LOST) return true;
    const bool modelling = within(code, QG_ERROR_base, QG_ERROR_base + QG_ERROR_block_size - 1) ||
                           within(code, 640000, 641999) || within(code, 650000, 650999) ||
                           within(code, 670000, 674999);
    // Lying in a modelling range is not enough: a code without a registered text gives false.
    // 672271 passes, since it lies between 670000 and 674999 and kShipFeatureTable holds its text.
    return modelling && ERROR_has_message(code);
}
